// Reads fuzzed picture files: bitmap (BMP), placeable metafile (WMF) and
// icon (ICO). Whatever the bytes, each reader makes a picture or refuses
// with the file position where it was; it never crashes, reads out of
// bounds or allocates without bound. A bitmap or placeable metafile that
// was read is written, read and written again, and both writes must agree.
//
// Input: the file's bytes, offered at offset 0 to each reader, to the
// memory readers and to the caller of the format loaders.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "window/zwbitmap.h"
#include "window/zwicon.h"
#include "window/zwmetafile.h"
#include "window/zwpictureloaders.h"

namespace {

using Stream = std::FILE*;

// The bytes a picture writes; empty when it writes nothing.
std::vector<uint8_t> Written(ZwPicture* picture) {
  char* buffer = nullptr;
  size_t size = 0;
  Stream out = open_memstream(&buffer, &size);
  const bool written = out && picture->WriteStream(out) == 0;
  if (out) std::fclose(out);
  std::vector<uint8_t> bytes;
  if (written) bytes.assign(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// Reads the bytes with the picture's reader from an open file.
template <class Picture>
Picture* ReadFrom(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return nullptr;
  Stream file = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
  if (!file) return nullptr;
  auto* picture = new Picture;
  const int32_t result = picture->ReadStream(file);
  if (result != 0 && std::ftell(file) != 0) std::abort();  // the position moved
  std::fclose(file);
  if (!picture->GetHandle()) {
    delete picture;
    return nullptr;
  }
  return picture;
}

// Write, read, write: the two writes agree.
template <class Picture>
void RoundTrip(Picture* picture) {
  const std::vector<uint8_t> first = Written(picture);
  if (first.empty()) return;
  Picture* again = ReadFrom<Picture>(first);
  if (!again) std::abort();  // what the writer wrote does not read
  if (Written(again) != first) std::abort();
  delete again;
}

template <class Picture>
void Read(const std::vector<uint8_t>& bytes) {
  if (Picture* picture = ReadFrom<Picture>(bytes)) {
    RoundTrip(picture);
    delete picture;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  Read<ZwBitmap>(bytes);
  Read<ZwMetafile>(bytes);
  Read<ZwIcon>(bytes);
  ZwBitmap bitmap;
  bitmap.FromMemory(data, size);
  ZwMetafile metafile;
  metafile.FromMemory(data, size);
  if (ZwPicture* picture = LoadPicture(data, size, nullptr, nullptr)) picture->Release();
  return 0;
}
