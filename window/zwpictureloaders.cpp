/*
 * Finds the format of an image by offering it to one loader after another. A loader may answer
 * with a loaded picture or with an empty one that has merely recognised its format; LoadPicture
 * fills the empty one from the file. The handle, not the loader's answer, decides whether the
 * search ends.
 */
#include "window/zwpictureloaders.h"

#include "foundation/zuunaligned.h"
#include "window/zwbitmap.h"
#include "window/zwdib.h"
#include "window/zwicon.h"
#include "window/zwmetafile.h"

namespace {

constexpr ZwPictureLoader kLoaders[] = {&LoadBitmapPicture, &LoadMetafilePicture,
                                        &LoadIconPicture};

// Reads size bytes at the file's position and puts the position back.
bool Peek(std::FILE* file, uint8_t* buffer, size_t size) {
  const long position = std::ftell(file);
  if (position < 0) return false;
  const bool read = ReadExactly(file, buffer, size);
  // The position goes back even after a short read, so the next loader sees the same bytes.
  std::fseek(file, position, SEEK_SET);
  return read;
}

}  // namespace

int16_t LoadBitmapPicture(const uint8_t* data, uint64_t size, ZuString /*name*/, std::FILE* file,
                          ZwPicture** picture) {
  *picture = nullptr;
  if (data) {
    auto* bitmap = new ZwBitmap;
    if (bitmap->FromMemory(data, size) != 0) {
      delete bitmap;
      return 0;
    }
    *picture = bitmap;
    return -1;
  }
  uint8_t head[kBitmapFileHeaderBytes + kInfoHeaderBytes];
  if (!file || !Peek(file, head, sizeof head) || ReadLittleU16(head) != kBitmapFileType) return 0;
  *picture = new ZwBitmap;
  return -1;
}

int16_t LoadMetafilePicture(const uint8_t* data, uint64_t size, ZuString name, std::FILE* file,
                            ZwPicture** picture) {
  *picture = nullptr;
  auto* metafile = new ZwMetafile;
  int32_t result = -1;
  if (data) {
    result = metafile->FromMemory(data, size);
  } else {
    const long position = file ? std::ftell(file) : 0;
    // LoadFile opens the name a second time and starts where the caller's file stands, so that
    // file is not moved.
    result = metafile->LoadFile(name.IsEmpty() ? nullptr : name.Text(), position < 0 ? 0 : position);
  }
  if (result == -1) {
    delete metafile;
    return 0;
  }
  *picture = metafile;
  return -1;
}

int16_t LoadIconPicture(const uint8_t* data, uint64_t /*size*/, ZuString /*name*/,
                        std::FILE* file, ZwPicture** picture) {
  *picture = nullptr;
  uint8_t directory[kIconDirectoryBytes];
  if (data || !file || !Peek(file, directory, sizeof directory)) return 0;
  // The little-endian bytes 00 00 01 00 02 00 read as 0, 1 and 2 and pass; a third value of 0
  // means no images.
  if (ReadLittleU16(directory) != 0 || ReadLittleU16(directory + 2) != 1 ||
      ReadLittleU16(directory + 4) == 0)
    return 0;
  *picture = new ZwIcon;
  return -1;
}

ZwPicture* LoadPicture(const uint8_t* data, uint64_t size, const char* name, std::FILE* file) {
  for (ZwPictureLoader loader : kLoaders) {
    ZwPicture* picture = nullptr;
    if (!loader(data, size, ZuString(name), file, &picture)) continue;
    // The result of ReadStream is not needed, as a failed read shows in the missing handle below.
    if (!picture->GetHandle() && file) picture->ReadStream(file);
    if (picture->GetHandle()) {
      picture->AddRef();
      return picture;
    }
    // The picture was not held yet, so it is deleted directly.
    delete picture;
  }
  return nullptr;
}

ZwPicture* LoadPictureFile(const char* path) {
  ZwFile file = ZwOpenFile(path, "rb");
  return file ? LoadPicture(nullptr, 0, path, file.get()) : nullptr;
}
