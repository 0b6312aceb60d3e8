#pragma once
#include <cstdint>

#include "window/zwpicture.h"

// Placeable metafiles: a 22-byte header (u32 key 0x9AC6CDD7, u16 handle,
// i16 left, top, right, bottom, u16 units per inch, u32 reserved, u16
// checksum, not verified) in front of a metafile, whose 18-byte header
// (u16 type, u16 header words, u16 version, u32 size in 16-bit words, u16
// objects, u32 largest record, u16 parameters) follows.
inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr uint32_t kPlaceableHeaderBytes = 22;
inline constexpr uint32_t kMetaHeaderBytes = 18;

// The extent in pixels of a placeable header's bounding box at the
// screen's pixels per inch: 0; or 200 x 200 when the units per inch are 0,
// the screen cannot be measured or either side comes to 0: -1.
int32_t MetafileExtentToPixels(const uint8_t* header, int32_t* width, int32_t* height);

// A metafile picture; its format header is the 22-byte placeable header
// and the 18-byte metafile header, when it came with one.
class ZwMetafile : public ZwPicture {
public:
  ZwMetafile() { Reset(); }
  ~ZwMetafile() override { Finish(); }

  // Base Reset; no image; scales 1.0; not placeable; stretched.
  void Reset() override;
  // A placeable or a plain metafile of exactly the bytes given: 0, or -1.
  int32_t FromMemory(const uint8_t* data, uint64_t size) override;
  // ReadData at the file's position, the position restored when no image
  // resulted; ReadData's result.
  int32_t ReadStream(std::FILE* file) override;
  // ReadStream at the offset, else the whole file as a plain metafile.
  int32_t LoadFile(const char* name, int64_t offset) override;
  // Plays the metafile into the rectangle (stretched) or at the origin.
  int32_t Draw(const ZwDrawTarget* target, const wm::RECT& rect) override;
  // A placeable image: WriteData; else -1.
  int32_t WriteStream(std::FILE* file) override;
  // A placeable file, or a plain metafile when it came without the header.
  int32_t SaveFile(const char* name) override;
  int32_t ClipboardFormat() override { return wm::CF_METAFILEPICT; }
  int32_t GetDataSize() override;
  int32_t GetData(uint8_t* buffer) override;
  void* DuplicateHandle() override;
  ZwPicture* Clone() override;
  // Drops the image and the header; -1.
  int16_t Finish() override;

  // 0 read, 100 not a placeable metafile, -1 damaged; the file goes back
  // to where it was unless 0.
  int32_t ReadData(std::FILE* file);
  int32_t WriteData(std::FILE* file);
  bool IsPlaceable() const { return placeable_; }
  void SetScale(double x, double y) {
    scaleX_ = x;
    scaleY_ = y;
  }

private:
  // The metafile's size in bytes by its header block.
  uint64_t MetafileBytes() const;
  // Takes a placeable header (40 bytes) and the metafile after it.
  void TakePlaceable(const uint8_t* header, wm::HMETAFILE metafile);

  double scaleX_ = 1.0, scaleY_ = 1.0;
  bool placeable_ = false;
};
