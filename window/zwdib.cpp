/*
 * Converts between device-independent bitmaps (DIBs) and GDI bitmaps. Reading sees a file or a
 * memory buffer through a ZwByteSource: ReadBitmapFile checks the file header, ReadDibLayout
 * checks sizes and tables and brings them into one form, DibBitsOffset finds the pixels, and
 * CreateDibRecord makes the bitmap and its palette. Writing goes through BitmapToDib, which asks
 * GDI for the bits and builds header, table and pixels in one buffer. The later reading steps do
 * not repeat the size checks, so they need a layout that has passed ReadDibLayout.
 */
#include "window/zwdib.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "foundation/zuunaligned.h"
#include "window/zwpicture.h"
#include "winmodel/winbitmap.h"
#include "winmodel/windc.h"
#include "winmodel/windib.h"
#include "winmodel/wingdiobject.h"
#include "winmodel/winscreen.h"

namespace {

constexpr uint32_t kRgbQuadBytes = 4;
constexpr uint32_t kRgbTripleBytes = 3;
constexpr uint32_t kMaskBytes = 12;  // red, green, blue

bool IsDibBitCount(uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

wm::BITMAPINFOHEADER ReadInfoHeader(const uint8_t* p) {
  return wm::BITMAPINFOHEADER{ReadLittleU32(p),
                              static_cast<int32_t>(ReadLittleU32(p + 4)),
                              static_cast<int32_t>(ReadLittleU32(p + 8)),
                              ReadLittleU16(p + 12),
                              ReadLittleU16(p + 14),
                              ReadLittleU32(p + 16),
                              ReadLittleU32(p + 20),
                              static_cast<int32_t>(ReadLittleU32(p + 24)),
                              static_cast<int32_t>(ReadLittleU32(p + 28)),
                              ReadLittleU32(p + 32),
                              ReadLittleU32(p + 36)};
}

void WriteInfoHeader(uint8_t* p, const wm::BITMAPINFOHEADER& h) {
  WriteLittleU32(p, h.biSize);
  WriteLittleU32(p + 4, static_cast<uint32_t>(h.biWidth));
  WriteLittleU32(p + 8, static_cast<uint32_t>(h.biHeight));
  WriteLittleU16(p + 12, h.biPlanes);
  WriteLittleU16(p + 14, h.biBitCount);
  WriteLittleU32(p + 16, h.biCompression);
  WriteLittleU32(p + 20, h.biSizeImage);
  WriteLittleU32(p + 24, static_cast<uint32_t>(h.biXPelsPerMeter));
  WriteLittleU32(p + 28, static_cast<uint32_t>(h.biYPelsPerMeter));
  WriteLittleU32(p + 32, h.biClrUsed);
  WriteLittleU32(p + 36, h.biClrImportant);
}

// The header as stored at offset 0: false for a size that is no header.
bool ReadHeader(const ZwByteSource& source, wm::BITMAPINFOHEADER* header, uint32_t* stored) {
  uint8_t bytes[kInfoHeaderBytes];
  if (!source.Read(0, bytes, 4)) return false;
  *stored = ReadLittleU32(bytes);
  if (*stored == kCoreHeaderBytes) {
    // A core header is 12 bytes long with unsigned 16-bit sizes. It is widened to the 40-byte
    // form, where compression, image size and colour count stay 0.
    if (!source.Read(0, bytes, kCoreHeaderBytes)) return false;
    *header = wm::BITMAPINFOHEADER{};
    header->biSize = kInfoHeaderBytes;
    header->biWidth = ReadLittleU16(bytes + 4);
    header->biHeight = ReadLittleU16(bytes + 6);
    header->biPlanes = ReadLittleU16(bytes + 8);
    header->biBitCount = ReadLittleU16(bytes + 10);
    return true;
  }
  if (*stored != kInfoHeaderBytes && *stored != 108 && *stored != 124) return false;
  if (!source.Read(0, bytes, kInfoHeaderBytes)) return false;
  *header = ReadInfoHeader(bytes);
  // A larger header is cut to its first 40 bytes, and the size must say so, because the layout
  // places the colours directly after them.
  header->biSize = kInfoHeaderBytes;
  return true;
}

}  // namespace

bool ZwMemorySource::Read(uint64_t offset, void* buffer, size_t size) const {
  // Comparing with length_ - offset, instead of adding offset and size, keeps a huge size from
  // wrapping. Of 100 bytes, offset 90 with size 10 passes and size 11 fails.
  if (offset > length_ || size > length_ - offset) return false;
  std::memcpy(buffer, data_ + offset, size);
  return true;
}

bool ZwByteWindow::Read(uint64_t offset, void* buffer, size_t size) const {
  if (offset > length_ || size > length_ - offset) return false;
  return source_.Read(offset_ + offset, buffer, size);
}

bool ZwFileSource::Read(uint64_t offset, void* buffer, size_t size) const {
  if (offset > length_ || size > length_ - offset) return false;
  // Each read seeks first, so reads depend neither on their order nor on where the file stood.
  return std::fseek(file_, static_cast<long>(start_ + static_cast<int64_t>(offset)), SEEK_SET) == 0 &&
         ReadExactly(file_, buffer, size);
}

const wm::BITMAPINFOHEADER& ZwDibLayout::Header() const { return Info()->bmiHeader; }

const wm::BITMAPINFO* ZwDibLayout::Info() const {
  return reinterpret_cast<const wm::BITMAPINFO*>(info.data());
}

uint32_t ZwDibLayout::ColorCount() const {
  // At least 1 even for a layout without colours, because ReadDibLayout reserves one blank entry;
  // a full 8-bit table gives (1064 - 40) / 4 = 256.
  return static_cast<uint32_t>((info.size() - sizeof(wm::BITMAPINFOHEADER)) / sizeof(wm::RGBQUAD));
}

// The answer is the table's size in bytes, not a number of colours: 8 bits with biClrUsed 0 give
// 256 * 4 = 1024, or 768 for a core header. The 64-bit arithmetic keeps a biClrUsed near the
// 32-bit limit from wrapping in the product.
uint64_t DibColorCount(const wm::BITMAPINFOHEADER& header, bool core) {
  uint64_t count = core ? 0 : header.biClrUsed;
  if (count == 0) {
    switch (header.biBitCount) {
      case 1: count = 2; break;
      case 4: count = 16; break;
      case 8: count = 256; break;
      default: count = 0;
    }
  }
  return count * (core ? kRgbTripleBytes : kRgbQuadBytes);
}

// The layout is written only after the last check and read have passed, so a false answer leaves
// it as it was.
bool ReadDibLayout(const ZwByteSource& source, ZwDibLayout* layout, const wm::POINT* extent) {
  wm::BITMAPINFOHEADER header{};
  uint32_t stored = 0;
  if (!ReadHeader(source, &header, &stored)) return false;
  // The caller's extent replaces the stored size before the checks, so it has to pass them too.
  // The stored image size no longer fits it and is cleared.
  if (extent) {
    header.biWidth = extent->x;
    header.biHeight = extent->y;
    header.biSizeImage = 0;
  }
  const bool bitFields = header.biCompression == wm::BI_BITFIELDS &&
                         (header.biBitCount == 16 || header.biBitCount == 32);
  // INT32_MIN is refused because std::abs cannot represent its positive value; other negative
  // heights pass and count by their absolute value from here on.
  if (header.biPlanes != 1 || !IsDibBitCount(header.biBitCount) ||
      (header.biCompression != wm::BI_RGB && !bitFields) || header.biWidth <= 0 ||
      header.biHeight == 0 || header.biHeight == INT32_MIN)
    return false;
  // A bitmap the model cannot make is refused before its bits cost memory:
  // every depth is expanded to the same pixels, so one bound serves them all.
  if (!wm::FitsBitmap(header.biWidth, std::abs(header.biHeight))) return false;
  const bool core = stored == kCoreHeaderBytes;
  const uint64_t colorBytes = DibColorCount(header, core);
  // Masks stand after a 40-byte header and at the same place inside a larger one.
  const uint64_t maskBytes = bitFields && stored == kInfoHeaderBytes ? kMaskBytes : 0;
  const uint64_t tableBytes = maskBytes + colorBytes;
  const uint64_t available = source.Length();
  if (stored > available || tableBytes > available - stored) return false;
  uint8_t masks[kMaskBytes] = {};
  if (bitFields && !source.Read(kInfoHeaderBytes, masks, kMaskBytes)) return false;
  const uint64_t rows = static_cast<uint64_t>(std::abs(header.biHeight));
  const uint64_t rowBytes = uint64_t(wm::DibRowBytes(header.biWidth, header.biBitCount));
  const uint64_t room = available - stored - tableBytes;
  // The same test as rowBytes * rows > room, without a product that could overflow; rows is not 0,
  // since a zero height was refused above. With 1000 bytes of room and 100 rows the quotient is
  // 10, so rows of 8 bytes pass and rows of 12 fail.
  if (rowBytes > room / rows || header.biSizeImage > available) return false;
  const uint32_t entry = core ? kRgbTripleBytes : kRgbQuadBytes;
  const uint64_t colors = colorBytes / entry;
  std::vector<uint8_t> table(static_cast<size_t>(colorBytes));
  if (!table.empty() && !source.Read(stored + maskBytes, table.data(), table.size())) return false;
  layout->headerBytes = stored;
  layout->tableBytes = static_cast<uint32_t>(tableBytes);
  for (size_t i = 0; i < 3; ++i) layout->masks[i] = ReadLittleU32(masks + 4 * i);
  layout->imageBytes = rowBytes * rows;
  layout->info.assign(sizeof(wm::BITMAPINFOHEADER) + std::max<uint64_t>(colors, 1) * sizeof(wm::RGBQUAD), 0);
  std::memcpy(layout->info.data(), &header, sizeof header);
  auto* quads = reinterpret_cast<wm::RGBQUAD*>(layout->info.data() + sizeof header);
  for (uint64_t i = 0; i < colors; ++i) {
    const uint8_t* e = table.data() + i * entry;
    // Both table forms store blue, green, red in this order; a core entry has no fourth byte, so
    // that one is set to 0 and not read.
    quads[i] = wm::RGBQUAD{e[0], e[1], e[2], 0};
  }
  return true;
}

namespace {

// One colour of a pixel under its mask, scaled to 8 bits (0 without a mask).
uint8_t MaskedColor(uint32_t pixel, uint32_t mask) {
  if (!mask) return 0;
  // For mask 0xF800 the shift is 11 and full is 31; pixel 0x7BEF then gives value 15 and (15 * 255
  // + 15) / 31 = 123. Adding full / 2 rounds to the nearest step, and 64 bits hold the product
  // even for a mask of all 32 bits.
  const uint32_t shift = static_cast<uint32_t>(std::countr_zero(mask));
  const uint64_t full = mask >> shift;
  const uint64_t value = (pixel & mask) >> shift;
  return static_cast<uint8_t>((value * 255 + full / 2) / full);
}

// One row of bits under colour masks as a plain 32-bit row (blue, green,
// red, 0).
void ExpandBitFieldsRow(const ZwDibLayout& layout, const uint8_t* in, uint8_t* out) {
  const wm::BITMAPINFOHEADER& header = layout.Header();
  const size_t width = static_cast<size_t>(header.biWidth);
  const size_t pixelBytes = header.biBitCount / 8u;
  for (size_t x = 0; x < width; ++x, in += pixelBytes, out += 4) {
    const uint32_t pixel = pixelBytes == 4 ? ReadLittleU32(in) : ReadLittleU16(in);
    out[0] = MaskedColor(pixel, layout.masks[2]);
    out[1] = MaskedColor(pixel, layout.masks[1]);
    out[2] = MaskedColor(pixel, layout.masks[0]);
    out[3] = 0;
  }
}

// The layout of the bits under colour masks once they are plain 32-bit
// ones.
ZwDibLayout PlainLayout(const ZwDibLayout& layout) {
  ZwDibLayout plain = layout;
  auto* header = reinterpret_cast<wm::BITMAPINFOHEADER*>(plain.info.data());
  header->biBitCount = 32;
  header->biCompression = wm::BI_RGB;
  header->biSizeImage = 0;
  return plain;
}

// Fills the bitmap, made blank on the layout's plain form, from bits under
// colour masks a row at a time: no expanded copy of the whole image is held
// beside the bits and the bitmap.
bool FillFromBitFields(wm::HDC display, wm::HBITMAP bitmap, const ZwDibLayout& layout,
                       const ZwDibLayout& plain, const uint8_t* bits) {
  const wm::BITMAPINFOHEADER& header = layout.Header();
  const auto rows = static_cast<uint32_t>(std::abs(header.biHeight));
  const size_t rowBytes = static_cast<size_t>(wm::DibRowBytes(header.biWidth, header.biBitCount));
  std::vector<uint8_t> row(static_cast<size_t>(header.biWidth) * 4);
  for (uint32_t y = 0; y < rows; ++y) {
    ExpandBitFieldsRow(layout, bits + y * rowBytes, row.data());
    // Each call sets exactly one line, so any answer but 1 is a failure, on which CreateDibRecord
    // deletes the half-filled bitmap.
    if (wm::SetDIBits(display, bitmap, y, 1, row.data(), plain.Info(), wm::DIB_RGB_COLORS) != 1)
      return false;
  }
  return true;
}

}  // namespace

uint64_t DibBitsOffset(const ZwDibLayout& layout, uint32_t offBits, uint64_t dib) {
  const uint64_t tableEnd = uint64_t{kBitmapFileHeaderBytes} + layout.headerBytes + layout.tableBytes;
  const uint64_t fileEnd = kBitmapFileHeaderBytes + dib;
  // The file's own offset counts only when it lies past the tables and leaves room for the whole
  // image. With a 40-byte header and a 1024-byte table, tableEnd is 14 + 40 + 1024 = 1078, so an
  // offBits of 0 falls back to 1078, where ReadDibLayout has found that the image fits.
  if (offBits >= tableEnd && offBits <= fileEnd && layout.imageBytes <= fileEnd - offBits)
    return offBits;
  return tableEnd;
}

wm::HPALETTE CreateDibPalette(const ZwDibLayout& layout) {
  const uint32_t colors = layout.tableBytes ? layout.ColorCount() : 0;
  // A 1-bit or 4-bit image with its default table gets no palette; a full 8-bit one gets 256
  // entries.
  if (colors <= 16) return nullptr;
  std::vector<uint8_t> memory(sizeof(wm::LOGPALETTE) + colors * sizeof(wm::PALETTEENTRY));
  auto* palette = reinterpret_cast<wm::LOGPALETTE*>(memory.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<uint16_t>(std::min<uint32_t>(colors, 0xFFFF));
  const wm::RGBQUAD* quads = layout.Info()->bmiColors;
  for (uint32_t i = 0; i < palette->palNumEntries; ++i)
    (&palette->palPalEntry[0])[i] = wm::PALETTEENTRY{quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue, 0};
  return wm::CreatePalette(palette);
}

GdiHandleRecord* CreateDibRecord(const ZwDibLayout& layout, const uint8_t* bits) {
  // Bits under colour masks are made into plain 32-bit rows one at a time.
  const bool masked = layout.Header().biCompression == wm::BI_BITFIELDS;
  const ZwDibLayout plain = masked ? PlainLayout(layout) : ZwDibLayout{};
  const ZwDibLayout& made = masked ? plain : layout;
  wm::HDC display = wm::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  if (!display) return nullptr;
  wm::HPALETTE palette = CreateDibPalette(made);
  wm::HPALETTE previous = nullptr;
  if (palette) {
    // CreateDIBitmap matches colours against the palette realized in the display context, so this
    // must come first.
    previous = wm::SelectPalette(display, palette, 0);
    wm::RealizePalette(display);
  }
  wm::HBITMAP bitmap = wm::CreateDIBitmap(display, &made.Header(), masked ? 0 : wm::CBM_INIT,
                                          masked ? nullptr : bits, made.Info(),
                                          wm::DIB_RGB_COLORS);
  if (bitmap && masked && !FillFromBitFields(display, bitmap, layout, plain, bits)) {
    wm::DeleteObject(bitmap);
    bitmap = nullptr;
  }
  // The old palette goes back before the context is deleted, so that the new one is no longer
  // selected when it is deleted or handed to the record.
  if (palette) wm::SelectPalette(display, previous, 0);
  wm::DeleteDC(display);
  if (!bitmap) {
    if (palette) wm::DeleteObject(palette);
    return nullptr;
  }
  return new GdiHandleRecord(bitmap, &DeleteBitmapHandle, palette);
}

namespace {

// The DIB of a bitmap file held by the source (from its "BM"): the record,
// or NULL.
GdiHandleRecord* ReadBitmapFile(const ZwByteSource& file) {
  uint8_t header[kBitmapFileHeaderBytes];
  // The full read proves that the source is at least as long as the file header, so the
  // subtraction below cannot wrap.
  if (!file.Read(0, header, sizeof header) || ReadLittleU16(header) != kBitmapFileType)
    return nullptr;
  const uint64_t dib = file.Length() - kBitmapFileHeaderBytes;
  const ZwByteWindow source(file, kBitmapFileHeaderBytes, dib);
  ZwDibLayout layout;
  if (!ReadDibLayout(source, &layout)) return nullptr;
  // This offset counts from the file header, so the bits are read from file and not from the
  // window behind it.
  const uint64_t bitsAt = DibBitsOffset(layout, ReadLittleU32(header + 10), dib);
  std::vector<uint8_t> bits(static_cast<size_t>(layout.imageBytes));
  if (!file.Read(bitsAt, bits.data(), bits.size())) return nullptr;
  return CreateDibRecord(layout, bits.data());
}

}  // namespace

GdiHandleRecord* ReadDib(std::FILE* file) {
  const long start = std::ftell(file);
  const int64_t length = FileLength(file);
  GdiHandleRecord* record = nullptr;
  if (start >= 0 && length >= start)
    record = ReadBitmapFile(ZwFileSource(file, start, uint64_t(length - start)));
  // On failure the file goes back to where it stood, so the caller can read the same bytes again.
  if (!record && start >= 0) std::fseek(file, start, SEEK_SET);
  return record;
}

GdiHandleRecord* DibFromMemory(const uint8_t* data, uint64_t size) {
  // The size stored at offset 2 may be smaller than the buffer but not larger, which refuses a
  // bitmap that was cut short.
  if (!data || size < kBitmapFileHeaderBytes || ReadLittleU16(data) != kBitmapFileType ||
      size < ReadLittleU32(data + 2))
    return nullptr;
  return ReadBitmapFile(ZwMemorySource(data, size));
}

void FillBitmapInfoHeader(wm::BITMAPINFOHEADER* header, const wm::BITMAP& bitmap) {
  // Planes and bits multiply, so 4 planes of 1 bit count as depth 4. Depths above 8, such as 16
  // and 32, become 24 bits, which need no colour table.
  const uint32_t depth = uint32_t{bitmap.bmPlanes} * bitmap.bmBitsPixel;
  const uint16_t bitCount = depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24;
  *header = wm::BITMAPINFOHEADER{};
  header->biSize = kInfoHeaderBytes;
  header->biWidth = bitmap.bmWidth;
  header->biHeight = bitmap.bmHeight;
  header->biPlanes = 1;
  header->biBitCount = bitCount;
  // DIB rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits take 30 bytes, stored as
  // 32, so 5 rows give 160.
  header->biSizeImage =
      static_cast<uint32_t>(wm::DibRowBytes(bitmap.bmWidth, bitCount) * bitmap.bmHeight);
}

// An empty vector means failure; fileHeader is written only once the bits have been read, so it is
// then unchanged.
std::vector<uint8_t> BitmapToDib(wm::HBITMAP bitmap, wm::HPALETTE palette,
                                 uint8_t fileHeader[kBitmapFileHeaderBytes]) {
  wm::BITMAP info{};
  if (wm::GetObjectA(bitmap, sizeof info, &info) != int32_t(sizeof(wm::BITMAP))) return {};
  wm::BITMAPINFOHEADER header{};
  FillBitmapInfoHeader(&header, info);
  const uint32_t tableBytes = static_cast<uint32_t>(DibColorCount(header, false));
  const uint64_t size = uint64_t{header.biSizeImage} + kInfoHeaderBytes + tableBytes;
  // Room for at least one entry is kept, as BITMAPINFO declares one; GetDIBits writes the colour
  // table here.
  std::vector<uint8_t> query(sizeof(wm::BITMAPINFOHEADER) + std::max<uint32_t>(tableBytes, 4));
  std::memcpy(query.data(), &header, sizeof header);
  std::vector<uint8_t> bits(header.biSizeImage);
  wm::HDC screen = wm::GetDC(nullptr);
  wm::HPALETTE previous = nullptr;
  if (palette) {
    previous = wm::SelectPalette(screen, palette, 0);
    wm::RealizePalette(screen);
  }
  const int32_t lines = wm::GetDIBits(screen, bitmap, 0, uint32_t(info.bmHeight), bits.data(),
                                      reinterpret_cast<wm::BITMAPINFO*>(query.data()),
                                      wm::DIB_RGB_COLORS);
  if (palette) wm::SelectPalette(screen, previous, 0);
  wm::ReleaseDC(nullptr, screen);
  if (lines != info.bmHeight) return {};
  std::vector<uint8_t> dib(static_cast<size_t>(size));
  WriteInfoHeader(dib.data(), header);
  std::memcpy(dib.data() + kInfoHeaderBytes, query.data() + sizeof header, tableBytes);
  std::memcpy(dib.data() + kInfoHeaderBytes + tableBytes, bits.data(), bits.size());
  WriteLittleU16(fileHeader, kBitmapFileType);
  WriteLittleU32(fileHeader + 2, static_cast<uint32_t>(size + kBitmapFileHeaderBytes));
  WriteLittleU16(fileHeader + 6, 0);
  WriteLittleU16(fileHeader + 8, 0);
  // For an 8-bit bitmap the pixels start at 14 + 40 + 1024 = 1078.
  WriteLittleU32(fileHeader + 10, kBitmapFileHeaderBytes + kInfoHeaderBytes + tableBytes);
  return dib;
}
