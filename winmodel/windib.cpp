/*
 * Converts between packed DIB rows and surfaces that hold one COLORREF per pixel. CreateDIBitmap
 * and SetDIBits check the header and share PutDibRows, which decodes each pixel and reduces it to
 * the surface's depth; GetDIBits goes the other way through WriteDibPixel and fills in the
 * caller's header. Surfaces keep the top row first, so bottom-up rows are flipped in both
 * directions. PutDibRows checks neither header nor row range, so its callers must do so first.
 */
#include "winmodel/windib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "winmodel/winbitmap.h"
#include "winmodel/wingdiobject.h"
#include "winmodel/wingdi_internal.h"

namespace wm {
namespace {

bool IsDibBitCount(int32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

COLORREF ReadDibPixel(const uint8_t* row, int32_t x, int32_t bitCount, const RGBQUAD* table,
                      uint32_t tableCount) {
  // Packed pixels run from the high bits down: at 1 bit, x = 10 is bit 5 of row[1]; at 4 bits, x =
  // 3 is the low half of row[1].
  uint32_t index = 0;
  switch (bitCount) {
    case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
    case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
    case 8: index = row[x]; break;
    case 16: {
      const uint32_t v = row[size_t(x) * 2] | (uint32_t{row[size_t(x) * 2 + 1]} << 8);
      // Repeating the top three bits below spreads 0..31 over the full 0..255: 31 gives 255, 16
      // gives 132.
      auto scale = [](uint32_t five) { return uint8_t(five << 3 | five >> 2); };
      return RGB(scale((v >> 10) & 31), scale((v >> 5) & 31), scale(v & 31));
    }
    case 24: {
      const uint8_t* p = row + size_t(x) * 3;
      return RGB(p[2], p[1], p[0]);
    }
    // Only 32 bits get here, as IsDibHeader lets no other depth through. Bytes are blue, green,
    // red; the fourth is ignored.
    default: {
      const uint8_t* p = row + size_t(x) * 4;
      return RGB(p[2], p[1], p[0]);
    }
  }
  // Also keeps the read inside the colour table the caller declared.
  if (index >= tableCount) return 0;
  return RGB(table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue);
}

// Takes 1, 24 or 32 bits. At 1 bit it only sets bits for white and never clears one, so the row
// must be zeroed beforehand.
void WriteDibPixel(uint8_t* row, int32_t x, int32_t bitCount, COLORREF color) {
  if (bitCount == 1) {
    if ((color & 0xFFFFFF) == 0xFFFFFF) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    return;
  }
  uint8_t* p = row + size_t(x) * size_t(bitCount / 8);
  p[0] = uint8_t(color >> 16);
  p[1] = uint8_t(color >> 8);
  p[2] = uint8_t(color);
  if (bitCount == 32) p[3] = 0;
}

// The DIB row of surface row y, and the surface row of DIB row y.
int32_t DibRowOf(int32_t y, int32_t height, bool topDown) {
  // The flip is its own inverse, so one function serves both ways: at height 5, bottom-up row 1 is
  // surface row 3, and 3 is 1.
  return topDown ? y : height - 1 - y;
}

bool IsDibHeader(const BITMAPINFOHEADER& header) {
  // INT32_MIN is refused because its absolute value does not fit an int32_t, and the callers take
  // std::abs of the height.
  return header.biSize == sizeof(BITMAPINFOHEADER) && header.biPlanes == 1 &&
         header.biCompression == BI_RGB && IsDibBitCount(header.biBitCount) &&
         header.biHeight != INT32_MIN;
}

// Puts `lines` DIB rows, from DIB row `start` on, into the surface, which
// is as wide and as high as the header says.
void PutDibRows(Surface& surface, const BITMAPINFOHEADER& header, const BITMAPINFO& info,
                int32_t start, int32_t lines, const uint8_t* rows) {
  const int32_t bitCount = header.biBitCount;
  uint32_t tableCount = 0;
  if (bitCount <= 8) {
    const uint32_t full = 1u << bitCount;
    // At 4 bits, a biClrUsed of 0 or 20 gives 16 entries, and 10 gives 10.
    tableCount = info.bmiHeader.biClrUsed ? std::min(info.bmiHeader.biClrUsed, full) : full;
  }
  const size_t rowBytes = size_t(DibRowBytes(surface.width, bitCount));
  for (int32_t line = 0; line < lines; ++line) {
    const uint8_t* row = rows + size_t(line) * rowBytes;
    const int32_t y = DibRowOf(start + line, surface.height, header.biHeight < 0);
    for (int32_t x = 0; x < surface.width; ++x)
      surface.At(x, y) = ToDepth(ReadDibPixel(row, x, bitCount, info.bmiColors, tableCount),
                                 surface.bitsPerPixel);
  }
}

}  // namespace

// Rounds the bits up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, 8 units, 32 bytes.
// The 64-bit width keeps the product from overflowing 32 bits.
int64_t DibRowBytes(int64_t width, int32_t bitCount) { return (width * bitCount + 31) / 32 * 4; }

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT /*usage*/) {
  const DrawTarget target = TargetOf(dc);
  if (!target.surface || !header || !IsDibHeader(*header)) return nullptr;
  const int32_t width = header->biWidth;
  const int32_t height = std::abs(header->biHeight);
  HBITMAP bitmap = CreateBitmap(width, height, 1, UINT(target.surface->bitsPerPixel), nullptr);
  // Without CBM_INIT, bits and info are not looked at and may be NULL.
  if (!bitmap || !(init & CBM_INIT)) return bitmap;
  if (!bits || !info) {
    DeleteObject(bitmap);
    return nullptr;
  }
  PutDibRows(Bitmaps::Find(HandleValue(bitmap))->surface, *header, *info, 0, height,
             static_cast<const uint8_t*>(bits));
  return bitmap;
}

int32_t SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                  const BITMAPINFO* info, UINT /*usage*/) {
  BitmapRecord* record = Bitmaps::Find(HandleValue(bitmap));
  if (!TargetOf(dc).surface || !record || !bits || !info || !IsDibHeader(info->bmiHeader))
    return 0;
  Surface& surface = record->surface;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const auto height = static_cast<UINT>(surface.height);
  // The width must match because PutDibRows derives the row length from the surface. Refusing
  // start >= height keeps the subtraction below from wrapping.
  if (header.biWidth != surface.width || UINT(std::abs(header.biHeight)) != height ||
      start >= height)
    return 0;
  // With height 10, start 8 and 5 lines, 2 rows are set.
  const UINT count = std::min(lines, height - start);
  PutDibRows(surface, header, *info, int32_t(start), int32_t(count),
             static_cast<const uint8_t*>(bits));
  return static_cast<int32_t>(count);
}

int32_t GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
                  UINT /*usage*/) {
  BitmapRecord* record = Bitmaps::Find(HandleValue(bitmap));
  if (!TargetOf(dc).surface || !record || !info) return 0;
  BITMAPINFOHEADER& header = info->bmiHeader;
  const int32_t bitCount = header.biBitCount;
  if (bitCount != 1 && bitCount != 24 && bitCount != 32) return 0;
  const Surface& surface = record->surface;
  const size_t rowBytes = size_t(DibRowBytes(surface.width, bitCount));
  // Only the bit count is the caller's request. The positive height declares the bottom-up order
  // in which the rows are written below.
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = surface.width;
  header.biHeight = surface.height;
  header.biPlanes = 1;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<uint32_t>(rowBytes * size_t(surface.height));
  // At 1 bit the caller's info must have room for a second colour entry behind the declared one,
  // even when bits is NULL.
  if (bitCount == 1) {
    info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    (&info->bmiColors[0])[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
  }
  if (!bits) return 1;
  const UINT height = static_cast<UINT>(surface.height);
  if (start >= height) return 0;
  // lines is cut to the height before the addition, so a huge count cannot wrap: height 10, start
  // 8 and 0xFFFFFFFF lines give min(10, 18), so 2 rows.
  const UINT end = std::min(height, start + std::min(lines, height));
  auto* out = static_cast<uint8_t*>(bits);
  for (UINT line = start; line < end; ++line) {
    uint8_t* row = out + size_t(line - start) * rowBytes;
    std::memset(row, 0, rowBytes);
    const int32_t y = surface.height - 1 - static_cast<int32_t>(line);
    for (int32_t x = 0; x < surface.width; ++x)
      WriteDibPixel(row, x, bitCount, surface.pixels[size_t(y) * size_t(surface.width) + size_t(x)]);
  }
  return static_cast<int32_t>(end - start);
}

}  // namespace wm
