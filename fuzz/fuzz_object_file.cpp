// Reads fuzzed object files (".bof"). Whatever the bytes, a read either
// yields images that exactly fill the file after its magic, or fails with
// its message and leaves no image behind; it never crashes or allocates
// more than the file holds.
//
// Input: the whole object file. It is written to a scratch file, since the
// reader works on a path.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "adapter/biobjectfile.h"
#include "symbols/zulbuffer.h"

namespace {

std::string ScratchFile() {
  char pattern[] = "/tmp/fuzz_object_fileXXXXXX";
  int descriptor = mkstemp(pattern);
  if (descriptor < 0) std::abort();
  close(descriptor);
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = ScratchFile();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  // The reader's messages go to standard output; keep the run quiet.
  static FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  ZuPtrArray images;
  ObjectFileKey key;
  if (ReadObjectFileImages(path.c_str(), &images, &key)) {
    size_t total = sizeof kObjectFileMagic;
    for (int32_t i = 0; i < images.Count(); ++i)
      total += 4 + static_cast<const ZuLBuffer*>(images.GetAt(i))->Length();
    if (total != size || key.size != static_cast<off_t>(size)) std::abort();
  } else if (images.Count() != 0) {
    std::abort();
  }
  DeleteImages(&images);
  return 0;
}
