#pragma once
#include <cstdint>
#include <vector>

#include "window/zwpicture.h"

// A bitmap picture, read from and written to bitmap files. Every live
// bitmap picture is in the bitmap list.
class ZwBitmap : public ZwPicture {
public:
  ZwBitmap() { Reset(); }
  ~ZwBitmap() override;

  // Enters the bitmap list; colour 0xC0C0C0; base Reset.
  void Reset() override;
  // A bitmap file in memory: -1 unless it starts with "BM", size holds its
  // file size field and its DIB is sound.
  int32_t FromMemory(const uint8_t* data, uint64_t size) override;
  int32_t ReadStream(std::FILE* file) override;
  int32_t LoadFile(const char* name, int64_t offset) override;
  // The whole extent at the origin, or stretched into the rectangle.
  int32_t Draw(const ZwDrawTarget* target, const wm::RECT& rect) override;
  // The 14-byte file header, then the DIB in pieces of at most 32768 bytes.
  int32_t WriteStream(std::FILE* file) override;
  int32_t SaveFile(const char* name) override;
  int32_t ClipboardFormat() override { return wm::CF_BITMAP; }
  // The DIB's size (header, colour table, bits); 0 without a bitmap.
  int32_t GetDataSize() override;
  // The DIB without its file header: 0, or -1.
  int32_t GetData(uint8_t* buffer) override;
  // A new screen bitmap of the extent with the picture copied in.
  void* DuplicateHandle() override;
  ZwPicture* Clone() override { return CloneAs<ZwBitmap>(); }
  // With a record, the extent becomes the bitmap's size.
  void SetHandleRecord(GdiHandleRecord* record) override;
  int16_t Finish() override;

  int32_t Color() const { return color_; }

private:
  // The DIB and its file header; empty without a bitmap or on failure.
  std::vector<uint8_t> Dib(uint8_t* fileHeader) const;

  int32_t color_ = 0xC0C0C0;
};

// Whether a pointer is a live bitmap picture, for tests.
bool IsListedBitmap(const void* pointer);
