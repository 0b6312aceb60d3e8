/*
 * Creates bitmaps and palettes as records in handle tables and converts bitmaps between packed
 * device rows and surfaces with one COLORREF per pixel. CreateBitmap checks depth and size,
 * unpacks the rows with ReadRow and stores the surface through AddBitmap; GetBitmapBits packs them
 * again with WriteRow. Both take the row length from DeviceRowBytes, so the bytes of one suit the
 * other.
 */
#include "winmodel/winbitmap.h"

#include <algorithm>

#include "winmodel/wingdi_internal.h"

namespace wm {
namespace {

constexpr int32_t kMaxSide = 32767;
constexpr int64_t kMaxPixels = int64_t{1} << 26;

// Reads a row of device bits into the surface, or writes it out.
void ReadRow(Surface& surface, int32_t y, const uint8_t* row) {
  for (int32_t x = 0; x < surface.width; ++x) {
    if (surface.bitsPerPixel == 1) {
      // The leftmost pixel is the high bit: x = 10 reads bit 5 of byte 1.
      surface.At(x, y) = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
    } else {
      const uint8_t* p = row + size_t(x) * 4;
      // Memory holds blue first while a COLORREF has red in its low byte, hence the reversed
      // indexes.
      surface.At(x, y) = RGB(p[2], p[1], p[0]);
    }
  }
}

void WriteRow(Surface& surface, int32_t y, uint8_t* row) {
  for (int32_t x = 0; x < surface.width; ++x) {
    const COLORREF color = surface.At(x, y);
    if (surface.bitsPerPixel == 1) {
      // Bits are only ever set, never cleared, so the row must start as zeros. Every colour but
      // black becomes 1.
      if (color & 0xFFFFFF) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    } else {
      uint8_t* p = row + size_t(x) * 4;
      p[0] = uint8_t(color >> 16);
      p[1] = uint8_t(color >> 8);
      p[2] = uint8_t(color);
      p[3] = 0;
    }
  }
}

}  // namespace

bool FitsBitmap(int32_t width, int32_t height) {
  // Two allowed sides can still make too large an area: 8192 x 8192 is exactly the limit, 32767 x
  // 32767 is far above it.
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         int64_t{width} * height <= kMaxPixels;
}

int32_t DeviceRowBytes(int32_t width, int32_t bitsPerPixel) {
  // Rounds up to whole 16-bit words: 17 pixels of 1 bit take (17 + 15) / 16 * 2 = 4 bytes.
  return (width * bitsPerPixel + 15) / 16 * 2;
}

HBITMAP AddBitmap(Surface surface) {
  auto record = std::make_unique<BitmapRecord>();
  record->surface = std::move(surface);
  return HandleOf<HBITMAP>(Bitmaps::Add(std::move(record)));
}

HBITMAP CreateBitmap(int32_t width, int32_t height, UINT planes, UINT bitsPerPixel,
                     const void* bits) {
  const UINT depth = planes * bitsPerPixel;
  if ((depth != 1 && depth != 32) || !FitsBitmap(width, height)) return nullptr;
  Surface surface(width, height, static_cast<int32_t>(depth));
  // The caller's buffer must hold height rows of DeviceRowBytes each, as its size cannot be
  // checked here.
  if (bits) {
    const auto* rows = static_cast<const uint8_t*>(bits);
    const size_t rowBytes = size_t(DeviceRowBytes(width, surface.bitsPerPixel));
    for (int32_t y = 0; y < height; ++y) ReadRow(surface, y, rows + size_t(y) * rowBytes);
  }
  return AddBitmap(std::move(surface));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height) {
  const DrawTarget target = TargetOf(dc);
  if (!target.surface) return nullptr;
  // A memory DC still on its stock bitmap is 1 bit deep, so the new bitmap is monochrome as well.
  return CreateBitmap(width, height, 1, static_cast<UINT>(target.surface->bitsPerPixel), nullptr);
}

int32_t GetBitmapBits(HBITMAP bitmap, int32_t count, void* bits) {
  BitmapRecord* record = Bitmaps::Find(HandleValue(bitmap));
  if (!record || !bits || count <= 0) return 0;
  Surface& surface = record->surface;
  const size_t rowBytes = size_t(DeviceRowBytes(surface.width, surface.bitsPerPixel));
  // The whole image is packed into zeroed memory first, so padding reads as 0 and a small count
  // may cut a row short.
  std::vector<uint8_t> all(rowBytes * size_t(surface.height), 0);
  for (int32_t y = 0; y < surface.height; ++y) WriteRow(surface, y, all.data() + size_t(y) * rowBytes);
  const size_t copied = std::min(all.size(), size_t(count));
  std::copy_n(all.data(), copied, static_cast<uint8_t*>(bits));
  return static_cast<int32_t>(copied);
}

int32_t LiveBitmapCount() { return Bitmaps::Count(); }

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
  auto record = std::make_unique<PaletteRecord>();
  record->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return HandleOf<HPALETTE>(Palettes::Add(std::move(record)));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  PaletteRecord* record = Palettes::Find(HandleValue(palette));
  if (!record || !entries || start >= record->entries.size()) return 0;
  // The check of start above keeps this subtraction from wrapping. With 16 entries, start 10 and
  // count 20, 6 are copied.
  const UINT copied = std::min<UINT>(count, static_cast<UINT>(record->entries.size()) - start);
  std::copy_n(record->entries.begin() + start, copied, entries);
  return copied;
}

int32_t LivePaletteCount() { return Palettes::Count(); }

}  // namespace wm
