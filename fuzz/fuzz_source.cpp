// Feeds fuzzed bytes to the declaration pre-scanner and, as a source file,
// to the compiler's source layer. Whatever the bytes: the reduced text is
// never longer than the text and has as many lines; reading the file, with
// characters pushed back along the way, never touches a byte outside the
// input block, and a NUL byte ends in a compile error, never a crash.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/bierrpos.h"
#include "compiler/biprescan.h"
#include "compiler/bisource.h"
#include "compiler/bitoken.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuexcept.h"

namespace {

// The most characters pushed back at once: what the scanner needs.
constexpr int kMaxPushBack = 8;

void CheckPreScan(const std::string& text) {
  char* reduced = PreScanDeclarations(text.c_str());
  if (!reduced) return;
  const std::string result = reduced;
  ZuFree(reduced);
  if (result.size() > text.size()) __builtin_trap();
  if (std::count(result.begin(), result.end(), '\n') != std::count(text.begin(), text.end(), '\n'))
    __builtin_trap();
}

void IgnoreMessage(ZiDecl*, int32_t, char* text, uint16_t, uint16_t, uint16_t) { ZuFree(text); }

// Reads the whole file; after a character whose byte says so, the last few
// characters read go back and are read again.
void ReadWithPushBacks(const char* path) {
  if (!OpenSourceFile(path)) return;
  int32_t recent[kMaxPushBack];
  int count = 0;
  try {
    for (int32_t c = ReadChar(); c >= 0; c = ReadChar()) {
      recent[count++ % kMaxPushBack] = c;
      if (c == '\n') StartNextSourceLine();
      if ((c & 0x0F) == 0x0F && count >= kMaxPushBack) {
        int back = 1 + (c >> 4) % kMaxPushBack;
        for (int i = 1; i <= back; ++i) UngetChar(recent[(count - i) % kMaxPushBack]);
        for (int i = 0; i < back; ++i) ReadChar();
      }
    }
  } catch (const ZuCompileAbandon&) {
    // A NUL byte in the file.
  }
  FreeAllTokens();
  CloseSource();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_source_" + std::to_string(getpid()) + ".bas";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckPreScan(bytes.substr(0, bytes.find('\0')));

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);

  ZuEngineServices services = {};
  services.errorHook = IgnoreMessage;
  SetCompilerErrorServices(services);
  ZuEngineServices previous = ZuSetEngineServices(services);
  {
    ZuEngineModeGuard compiling(EngineModeCompile);
    ReadWithPushBacks(path.c_str());
  }
  ZuSetEngineServices(previous);
  ErrorPositionToken = nullptr;
  return 0;
}
