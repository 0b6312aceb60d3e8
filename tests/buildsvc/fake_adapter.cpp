// A stand-in for the adapter library that the stub tests load under the
// adapter's names: it records what the stubs hand it and answers as the
// environment says (FAKE_RESULT: spstub2's result; FAKE_DEBUG: the debug
// flag it sets; FAKE_TEXT: the text a function's first String argument gets;
// FAKE_PROCEDURES_ONLY: the process calls entries only as stored procedures).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/bistringcell.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_report;

void Note(const std::string& line) { g_report += line + "\n"; }

int EnvNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value == nullptr ? fallback : std::atoi(value);
}

}  // namespace

FAKE_EXPORT void* ZuMalloc(uint32_t size) { return std::malloc(size == 0 ? 1 : size); }
FAKE_EXPORT void ZuFree(void* block) { std::free(block); }
FAKE_EXPORT void RVNPrintErrMsg(int32_t number, const char*) { Note("message " + std::to_string(number)); }

// Records the block (its text and a sum of all its 1024 bytes) and cuts it
// at every "#", as the run path's tokenizer does.
FAKE_EXPORT int spstub2(void*, void*, void*, void*, char* block, void** program, int16_t* debug) {
  uint64_t sum = 1469598103934665603u;
  for (int i = 0; i < 1024; ++i) sum = (sum ^ static_cast<unsigned char>(block[i])) * 1099511628211u;
  Note(std::string("spstub2 ") + block + " sum " + std::to_string(sum));
  for (char* at = block; *at != '\0'; ++at)
    if (*at == '#') *at = '\0';
  *program = block;
  *debug = static_cast<int16_t>(EnvNumber("FAKE_DEBUG", 0));
  return EnvNumber("FAKE_RESULT", 2);
}

// Records the call count, the block rest and each argument word: a String
// cell's length and text, or the first 16 bytes of anything else.
FAKE_EXPORT int InterpPcode(void** arguments, char**, int, int, int callCount, int, void**) {
  Note("InterpPcode calls " + std::to_string(callCount) + " rest " + static_cast<char*>(arguments[1]));
  for (int i = 2; arguments[i] != nullptr; ++i) {
    char line[160];
    const unsigned char* bytes = static_cast<const unsigned char*>(arguments[i]);
    std::snprintf(line, sizeof line, "word %d at %p: %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x",
                  i, arguments[i], bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6],
                  bytes[7], bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14],
                  bytes[15]);
    Note(line);
  }
  const char* text = std::getenv("FAKE_TEXT");
  if (text != nullptr) {
    BiString* cell = static_cast<BiString*>(arguments[2]);
    Note("cell length " + std::to_string(cell->length) + " text " +
         std::string(cell->text, cell->length > 0 ? cell->length - 1 : 0));
    size_t length = std::strlen(text) + 1;
    char* replaced = static_cast<char*>(ZuMalloc(static_cast<uint32_t>(length)));
    std::memcpy(replaced, text, length);
    if (cell->text != nullptr && cell->length > 0) ZuFree(cell->text);
    cell->text = replaced;
    cell->length = static_cast<uint32_t>(length);
  }
  return 0;
}

FAKE_EXPORT int OnlyProcedureCalls() { return EnvNumber("FAKE_PROCEDURES_ONLY", 0); }

// Records the refusal and the SQLCA it would go to.
FAKE_EXPORT void RefuseFunctionCall(void* ca, const char* block) {
  char line[64];
  std::snprintf(line, sizeof line, "refused, sqlca at %p, block ", ca);
  Note(line + std::string(block));
}

FAKE_EXPORT const char* FakeReport() { return g_report.c_str(); }
