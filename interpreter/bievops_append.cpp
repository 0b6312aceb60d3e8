#include <cstring>

#include "foundation/zualloc.h"
#include "interpreter/bievops_internal.h"
#include "interpreter/bievsupport.h"
#include "symbols/bisym_objects.h"
#include "symbols/opcodes.h"
#include "values/bistringvalue.h"

// s = s & p: a String join whose result the next instruction stores back
// into the String its left operand was loaded from. A String variable owns
// its text alone, so the text grows in place; its block keeps spare room
// (half again the length) so that a loop of appends copies each byte a
// bounded number of times.

namespace {

constexpr int32_t kAllocatorQuiet = 2;

// The String variable the instruction at pc stores into, and the
// instruction's length; NULL when it is no plain String store.
BiString* StoreTarget(const EvalRegisters& r, int32_t* words) {
  const int32_t* pc = r.pc;
  switch (pc[0]) {
    case kOpStoreFrameString:
      *words = 2;
      return reinterpret_cast<BiString*>(r.locals + pc[1]);
    case kOpStoreModuleString: {
      auto* storage = static_cast<uint8_t*>(ObjectStorage(pc[1]));
      *words = 3;
      return storage ? reinterpret_cast<BiString*>(storage + pc[2]) : nullptr;
    }
    case kOpStoreRefString: {
      uint8_t* base;
      std::memcpy(&base, r.locals + pc[1], sizeof base);
      *words = 3;
      return base ? reinterpret_cast<BiString*>(base + pc[2]) : nullptr;
    }
    default:
      return nullptr;
  }
}

// Room for length bytes and the NUL in the text block of a variable.
bool HasRoom(const BiString& text, uint64_t length) {
  if ((text.length & BiStringLengthMask) == 0) return false;  // the shared empty text
  return ZuBlockRequestedSize(text.text) >= length + 1;
}

}  // namespace

bool AppendToStoredString(EvalRegisters& r, ValueCell* left) {
  const BiString a = left->string, b = left[1].string;
  int32_t words = 0;
  BiString* target = StoreTarget(r, &words);
  if (!target || (a.length & BiStringTemporary) || target->text != a.text ||
      target->length != a.length)
    return false;
  uint32_t had = a.length & BiStringLengthMask;
  uint32_t added = b.length & BiStringLengthMask;
  uint64_t total = uint64_t{had} + added;
  if (total > BiStringLengthMask) return false;  // the join reports it
  char* text = a.text;
  if (!HasRoom(*target, total)) {
    uint64_t room = total + total / 2 + 1;
    if (room > BiStringLengthMask) room = total + 1;
    text = static_cast<char*>(ZuMallocEx(static_cast<uint32_t>(room), kAllocatorQuiet));
    if (!text) return false;  // the join reports it
    std::memcpy(text, a.text, had);
  }
  std::memmove(text + had, b.text, added);
  text[total] = '\0';
  if (text != a.text) ReleaseReplacedText(a.text, a.length);
  FreeTemporaryString(b.text, b.length);
  target->text = text;
  target->length = static_cast<uint32_t>(total);
  r.top = left;
  r.pc += words;
  return true;
}
