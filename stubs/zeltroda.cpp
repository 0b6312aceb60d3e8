// The user-defined-function stub template. Each of its nine entries is a C
// variadic function of the database server's argument pointers; its slot's
// block starts with the argument count and one flag a argument ("1" for a
// string), then the block the run path reads. String arguments travel as
// String cells of the stub's own, whose text is copied back afterwards.
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "adapter/korvinel.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/bistringcell.h"
#include "foundation/zualloc.h"
#include "stubs/stubslots.h"

namespace {

// The most arguments a function's block may announce.
constexpr int kMaxArguments = 90;
// A NULL argument that is not a string reads as this many zero bytes (a
// Variant's size).
constexpr size_t kNullArgumentBytes = 16;

struct Slot {
  char block[STUB_BLOCK_SIZE];
  void* program;
  int32_t calls;
};

Slot g_slots[STUB_TEMPLATE_SLOTS] = {STUB_SLOT_INITS(1)};

// The head of a function's block: "N#FLAGS#", N of one or two digits (0 to
// 90) and exactly N flags "0" or "1"; rest is what follows the second "#".
struct BlockHead {
  int count = 0;
  const char* flags = nullptr;
  char* rest = nullptr;
};

bool ReadBlockHead(char* block, BlockHead* head) {
  int digits = 0;
  int count = 0;
  while (digits < 2 && block[digits] >= '0' && block[digits] <= '9')
    count = count * 10 + (block[digits++] - '0');
  if (digits == 0 || block[digits] != '#' || count > kMaxArguments) return false;
  const char* flags = block + digits + 1;
  for (int i = 0; i < count; ++i)
    if (flags[i] != '0' && flags[i] != '1') return false;
  if (flags[count] != '#') return false;
  head->count = count;
  head->flags = flags;
  head->rest = block + digits + 1 + count + 1;
  return true;
}

// A string argument: the server's text, the length it brought and the cell
// the procedure sees.
struct StringArgument {
  char* serverText = nullptr;
  size_t brought = 0;
  BiString cell = {};
};

// 1, the answer of a stored-procedure entry that may be unloaded, to a
// caller that reads one.
int RunSlot(Slot& slot, void* first, va_list more) {
  char block[STUB_BLOCK_SIZE];
  std::memcpy(block, slot.block, sizeof block);
  block[sizeof block - 1] = '\0';
  BlockHead head;
  if (!ReadBlockHead(block, &head)) {
    RVNPrintErrMsg(kMsgIncorrectTarget, nullptr);
    return 1;
  }
  // A caller of stored procedures hands data, input, output and the SQLCA,
  // never a function's arguments: the call is refused in its SQLCA.
  if (OnlyProcedureCalls() != 0) {
    va_arg(more, void*);
    va_arg(more, void*);
    RefuseFunctionCall(static_cast<sqlca*>(va_arg(more, void*)), head.rest);
    return 1;
  }
  // Words 0 and 1 for the run path, one word an argument, a closing 0.
  void* vector[kMaxArguments + 3];
  StringArgument strings[kMaxArguments];
  alignas(16) unsigned char nullArguments[kMaxArguments][kNullArgumentBytes] = {};
  vector[0] = nullptr;
  vector[1] = head.rest;
  for (int i = 0; i < head.count; ++i) {
    void* argument = i == 0 ? first : va_arg(more, void*);
    if (head.flags[i] == '1') {
      StringArgument& string = strings[i];
      string.serverText = static_cast<char*>(argument);
      string.brought = string.serverText == nullptr ? 0 : std::strlen(string.serverText);
      string.cell.text = string.serverText;
      if (string.brought > 0 && string.brought < BiStringLengthMask) {
        char* copy = static_cast<char*>(ZuMalloc(static_cast<uint32_t>(string.brought + 1)));
        if (copy != nullptr) {
          std::memcpy(copy, string.serverText, string.brought + 1);
          string.cell.text = copy;
          string.cell.length = static_cast<uint32_t>(string.brought + 1);
        }
      }
      vector[2 + i] = &string.cell;
    } else {
      vector[2 + i] = argument != nullptr ? argument : nullArguments[i];
    }
  }
  vector[2 + head.count] = nullptr;
  char* logName = nullptr;
  InterpPcode(vector, &logName, 1, 0, slot.calls, 1, &slot.program);
  ++slot.calls;
  for (int i = 0; i < head.count; ++i) {
    if (head.flags[i] != '1') continue;
    StringArgument& string = strings[i];
    size_t length = string.cell.length & BiStringLengthMask;
    if (string.serverText != nullptr && string.brought > 0 && string.cell.text != nullptr) {
      size_t room = string.brought + 1;
      std::memcpy(string.serverText, string.cell.text, length < room ? length : room);
    }
    if (string.cell.text != string.serverText) ZuFree(string.cell.text);
  }
  return 1;
}

}  // namespace

#define ZELTRODA_SLOT(k)                                                                       \
  extern "C" ZU_EXPORT int ZELTRODA_ENTRY(k)(void* first, ...) {                               \
    va_list more;                                                                              \
    va_start(more, first);                                                                     \
    int result = RunSlot(g_slots[k - 1], first, more);                                         \
    va_end(more);                                                                              \
    return result;                                                                             \
  }

ZELTRODA_SLOT(1)
#if STUB_TEMPLATE_SLOTS > 1
ZELTRODA_SLOT(2)
ZELTRODA_SLOT(3)
ZELTRODA_SLOT(4)
ZELTRODA_SLOT(5)
ZELTRODA_SLOT(6)
ZELTRODA_SLOT(7)
ZELTRODA_SLOT(8)
ZELTRODA_SLOT(9)
#endif
