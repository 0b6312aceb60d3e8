#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "winmodel/wingdi.h"

class GdiHandleRecord;

// Bitmap files: a 14-byte file header ("BM", u32 file size, two u16
// reserved, u32 offset of the bits), then a DIB: an info header (40, 108
// or 124 bytes) or a core header (12), its colour table (RGBQUAD 4 bytes
// or RGBTRIPLE 3), the bits. Every header is read and written field by
// field, little-endian; every count is checked against the bytes present.

inline constexpr uint32_t kBitmapFileHeaderBytes = 14;
inline constexpr uint32_t kInfoHeaderBytes = 40;
inline constexpr uint32_t kCoreHeaderBytes = 12;
inline constexpr uint16_t kBitmapFileType = 0x4D42;  // "BM"

// Bytes of a DIB or of what holds one, read at offsets from its start.
class ZwByteSource {
public:
  virtual ~ZwByteSource() = default;
  // The bytes there are; reads past them fail.
  virtual uint64_t Length() const = 0;
  virtual bool Read(uint64_t offset, void* buffer, size_t size) const = 0;
};

class ZwMemorySource : public ZwByteSource {
public:
  ZwMemorySource(const uint8_t* data, uint64_t length) : data_(data), length_(length) {}
  uint64_t Length() const override { return length_; }
  bool Read(uint64_t offset, void* buffer, size_t size) const override;

private:
  const uint8_t* data_;
  uint64_t length_;
};

// The bytes of another source from an offset on, as many as the length;
// reads past them fail.
class ZwByteWindow : public ZwByteSource {
public:
  ZwByteWindow(const ZwByteSource& source, uint64_t offset, uint64_t length)
      : source_(source), offset_(offset), length_(length) {}
  uint64_t Length() const override { return length_; }
  bool Read(uint64_t offset, void* buffer, size_t size) const override;

private:
  const ZwByteSource& source_;
  uint64_t offset_;
  uint64_t length_;
};

// The bytes of an open file from a position to its end.
class ZwFileSource : public ZwByteSource {
public:
  ZwFileSource(std::FILE* file, int64_t start, uint64_t length)
      : file_(file), start_(start), length_(length) {}
  uint64_t Length() const override { return length_; }
  bool Read(uint64_t offset, void* buffer, size_t size) const override;

private:
  std::FILE* file_;
  int64_t start_;
  uint64_t length_;
};

// A DIB's header and colour table as read, checked against the bytes
// present: a core header is converted to an info header and its triples
// to quads. Bits of 16 or 32 bits under colour masks (BI_BITFIELDS) keep
// the masks, red, green, blue; they follow a 40-byte header and stand in
// the larger ones.
struct ZwDibLayout {
  uint32_t headerBytes = 0;  // as stored: 12, 40, 108 or 124
  uint32_t tableBytes = 0;   // as stored, with masks that follow the header
  uint32_t masks[3] = {0, 0, 0};
  uint64_t imageBytes = 0;   // rows padded to 32 bits
  std::vector<uint8_t> info;  // a BITMAPINFO: the header, then the quads

  const wm::BITMAPINFOHEADER& Header() const;
  const wm::BITMAPINFO* Info() const;
  uint32_t ColorCount() const;
};

// Bytes of the colour table of a DIB: of a 40-byte header the used-colour
// count, or when it is 0 by bit count (1 → 2, 4 → 16, 8 → 256, else 0),
// 4 bytes each; of a core header the same rule on its bit count, 3 each.
uint64_t DibColorCount(const wm::BITMAPINFOHEADER& header, bool core);

// Reads the header and colour table at offset 0 of the source. Refuses a
// header of another size, a bit count other than 1, 4, 8, 16, 24 or 32,
// planes other than 1, compressed bits (colour masks of 16 or 32 bits
// excepted), a width not above 0, a height of 0,
// a size the model cannot make into a bitmap (wm::FitsBitmap), and a colour
// table or image the source cannot hold after the header.
// An extent given (an icon's, whose header counts the mask's rows too)
// takes the place of the header's width and height.
bool ReadDibLayout(const ZwByteSource& source, ZwDibLayout* layout,
                   const wm::POINT* extent = nullptr);
// Where the bits start in a bitmap file whose DIB is `dib` bytes long:
// at bfOffBits when the bits found there lie after the colour table and
// inside the file, else right after the colour table.
uint64_t DibBitsOffset(const ZwDibLayout& layout, uint32_t offBits, uint64_t dib);

// A palette of the colour table when it has more than 16 colours; NULL
// otherwise.
wm::HPALETTE CreateDibPalette(const ZwDibLayout& layout);
// The bitmap of the DIB's bits, made on a display DC with its palette
// realised (bits under colour masks become plain 32-bit rows one at a time): a
// handle record (bitmap, DeleteBitmapHandle, palette); NULL on failure.
GdiHandleRecord* CreateDibRecord(const ZwDibLayout& layout, const uint8_t* bits);

// Reads a bitmap file at the file's position; NULL, the position restored,
// when it is not one or is damaged.
GdiHandleRecord* ReadDib(std::FILE* file);
// A bitmap file in memory: NULL unless it starts with "BM" and size holds
// its file size field.
GdiHandleRecord* DibFromMemory(const uint8_t* data, uint64_t size);

// The 40-byte header of a bitmap: 1, 4, 8 or 24 bits by its depth.
void FillBitmapInfoHeader(wm::BITMAPINFOHEADER* header, const wm::BITMAP& bitmap);
// The DIB of a bitmap (the 40-byte header, the colour table, the bits) and
// its 14-byte file header; empty on failure.
std::vector<uint8_t> BitmapToDib(wm::HBITMAP bitmap, wm::HPALETTE palette,
                                 uint8_t fileHeader[kBitmapFileHeaderBytes]);
