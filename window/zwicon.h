#pragma once
#include <cstdint>

#include "window/zwpicture.h"

// Icon files: a 6-byte directory header (u16 reserved 0, u16 type 1, u16
// image count), one 16-byte entry per image (byte width, byte height, byte
// colour count, byte reserved, u16 planes, u16 bit count, u32 bytes of the
// image, u32 offset of the image in the file), each image a 40-byte info
// header, its colour table, the colour bits and the mask bits.
inline constexpr uint32_t kIconDirectoryBytes = 6;
inline constexpr uint32_t kIconEntryBytes = 16;
inline constexpr uint16_t kMaxIconImages = 10;

// An icon picture: its extent is always the system icon size.
class ZwIcon : public ZwPicture {
public:
  ZwIcon() { Reset(); }
  ~ZwIcon() override { SetHandleRecord(nullptr); }

  void Reset() override;
  int32_t FromMemory(const uint8_t*, uint64_t) override { return -1; }
  // Reads the image of the system icon size with the most colours the
  // screen shows: 0; or -1 with the position restored.
  int32_t ReadStream(std::FILE* file) override;
  int32_t LoadFile(const char* name, int64_t offset) override;
  // DrawIcon at the origin, or mask and colour stretched into the
  // rectangle.
  int32_t Draw(const ZwDrawTarget* target, const wm::RECT& rect) override;
  int32_t WriteStream(std::FILE*) override { return -1; }
  int32_t SaveFile(const char*) override { return -1; }
  int32_t ClipboardFormat() override { return -1; }
  int32_t GetDataSize() override { return 0; }
  int32_t GetData(uint8_t*) override { return -1; }
  void* DuplicateHandle() override { return nullptr; }
  ZwPicture* Clone() override { return CloneAs<ZwIcon>(); }
  // With an icon: dropped, -1; else 0.
  int16_t Finish() override;
};

// The entry ReadStream takes among count entries of 16 bytes: scanned from
// the last, an entry of the wanted size is taken when none is yet, or when
// its colour count byte is above the taken one's and not above 2^bits of
// the screen. -1 when none has the size.
int32_t ChooseIconEntry(const uint8_t* entries, int32_t count, int32_t wantedWidth,
                        int32_t wantedHeight, int32_t screenBits);
