// A procedure library for the embedded-SQL CALL programs, made as a built
// library works: each entry saves its block, hands the call to the
// adapter's stored-procedure entry with the block that names the BASIC
// procedure to run, and puts the block back (the adapter tokenizes it in
// place). The block's target directory is the directory this library was
// loaded from, where the object file "tq5callprocs.bof" lies beside it.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "adapter/korvinel.h"
#include "adapter/stubblock.h"
#include "foundation/zuexport.h"

namespace {

constexpr const char* kLibrary = "tq5callprocs";
constexpr const char* kModules = "callee";

// What a stub keeps in its data: the block, the program word and the
// debug flag.
struct StubData {
  char block[kStubBlockCharacters + 1];
  void* program;
  int16_t debug;
};

// The directory of this library's file.
std::string OwnDirectory() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&OwnDirectory), &info) == 0 || info.dli_fname == nullptr) return ".";
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The block of the entry: "~0", the target part "DIR#ENTRY#MODULES\n#LIBRARY".
void FillBlock(StubData* stub, const char* entry) {
  if (stub->block[0] != '\0') return;
  std::snprintf(stub->block, sizeof stub->block, "~0%s#%s#%s\n#%s", OwnDirectory().c_str(), entry,
                kModules, kLibrary);
}

int Forward(StubData* stub, const char* entry, void* data, sqlda* input, sqlda* output, sqlca* ca) {
  FillBlock(stub, entry);
  char saved[sizeof stub->block];
  std::memcpy(saved, stub->block, sizeof saved);
  int result = spstub2(data, input, output, ca, stub->block, &stub->program, &stub->debug);
  std::memcpy(stub->block, saved, sizeof saved);
  return stub->debug != 0 ? 1 : result;
}

StubData stretch;

}  // namespace

extern "C" ZU_EXPORT int Stretch(void* data, sqlda* input, sqlda* output, sqlca* ca) {
  return Forward(&stretch, "Stretch", data, input, output, ca);
}
