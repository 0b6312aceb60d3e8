#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"
#include "platform/oleauto.h"

struct BiSymbol;
struct ObjectRef;
union ValueCell;

// The built-in slots 0 to 177 (the list is builtin_slots.def): their numbers,
// keywords and the calling shapes by which the dispatcher reads arguments
// from the value stack and places the result.

enum class BuiltInSlot : int32_t {
#define BUILTIN(slot, name, ...) name = slot,
#include "symbols/builtin_slots.def"
#undef BUILTIN
};

inline constexpr int32_t kBuiltInSlotCount = 178;

// The value kinds of arguments and results: Integer is the low 16 bits of a
// cell, Long its first 32-bit word (also addresses and object references),
// Double its first 8 bytes, String the BiString it holds, Variant the whole
// cell.
enum class BuiltInValue : uint8_t { None, Integer, Long, Double, String, Variant };

enum class BuiltInShape : uint8_t {
  Opcode,       // empty slot: the compiler writes an opcode of its own
  GeneralCall,  // reached only through the general call (opcode 7)
  Plain,        // the arguments and result as listed
  InPlace,      // gets the address of the top cell and replaces its Variant; nothing popped
  // Top cell the count n, then the index and the n Variant choices; the
  // Variant result takes the deepest cell.
  Choose,
  Switch,        // top cell the count n, then n Variants; the result takes the deepest cell
  Close,         // top cell the count n, then n Integer file numbers
  InputBox,      // top cell the count 1, 2, 3 or 5, then prompt, title, default, x, y
  // File number, position, position-given flag, TypeCode, the value cell
  // (address, and the Type's symbol for TypeCode 16), size word.
  RecordIo,
  // File number, item count n, then per item a TypeCode cell, a value cell
  // and, for TypeCode 14, a length cell.
  Write,
  // One operand word, the class's object number; top cell the instance
  // size, then the variable's reference, which becomes the result.
  New,
  EventBinding,  // one operand word, a symbol's object number; top cell the event name, then the object
};

inline constexpr int kBuiltInMaxArguments = 6;

struct BuiltInSlotInfo {
  BuiltInSlot slot;
  const char* name;     // the BuiltInSlot name
  const char* keyword;  // BASIC keyword text; NULL for slots without one
  BuiltInShape shape;
  bool host;  // filled by each host with its own routine
  BuiltInValue result;
  uint8_t argumentCount;
  BuiltInValue arguments[kBuiltInMaxArguments];
};

// The typed run-time routine of each slot (the second part of
// builtin_slots.def). These are declarations only: the run-time library
// defines each routine, and the dispatch table names the ones it has.
#define BUILTIN(...)
#define BUILTIN_ROUTINE(slot, routine, result, ...) result routine(__VA_ARGS__);
#include "symbols/builtin_slots.def"
#undef BUILTIN_ROUTINE
#undef BUILTIN

// The entry of a slot; NULL outside 0 to 177.
const BuiltInSlotInfo* BuiltInSlotLookup(int32_t slot);

// True for the slots whose opcode-6 call is followed by an object number.
bool BuiltInSlotTakesObjectNumber(int32_t slot);

// The argument of IRR, MIRR and NPV that is an array of cash flows, passed
// as the address of its data and, as the next argument, the count of its
// elements; -1 for any other slot.
int32_t FlowArrayArgument(int32_t slot);
