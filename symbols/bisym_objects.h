#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// The object table: process-wide numbers from 1 for symbols, storage blocks
// of module variables and native entry addresses. P-code and images name
// procedures, module variables, classes and native procedures only by these
// numbers. Every slot carries the tag of what it holds, so a number read
// from outside can never make a storage block be used as a symbol.
// Number 0 is never handed out; the table grows in steps of 256 slots.

// Numbers 1 to 253 belong to the predefined symbols and the copies of the
// built-in types, the same in every process; only PlaceObject gives them.
inline constexpr int32_t kPredefinedObjectNumbers = 253;

enum ObjectTag : uint8_t {
  kObjectEmpty = 0,
  kObjectSymbol = 1,
  kObjectStorage = 2,
  kObjectEntry = 3,  // a native entry address
};

// The number of the pointer under that tag, searched from 1 upwards. Not
// there: 0, or with add, the first empty slot above the predefined numbers
// (the table grows by 256 slots when there is none). Raises error 7 when the table cannot grow, and then
// gives 0.
int32_t ObjectNumber(const void* pointer, ObjectTag tag, bool add);
// The symbol's objectNumber, assigned on the first request.
int32_t SymbolObjectNumber(BiSymbol* symbol);

// Puts the pointer into the slot of that number, growing the table to the
// next multiple of 256 above it (error 7 and false when it cannot). Refused
// (false) for number 0 and for a slot that holds something under another
// tag; a slot of the same tag takes the new pointer.
bool PlaceObject(int32_t number, ObjectTag tag, void* pointer);
// Empties the slot of that number (nothing for a number outside the table).
void ClearObject(int32_t number);

namespace objecttable {
struct ObjectSlot {
  void* pointer;
  ObjectTag tag;
};
// Slot 0 is never used, so a number is its slot's index. Inline: every
// call instruction and module variable access reads it.
inline ObjectSlot* g_slots = nullptr;
inline int32_t g_capacity = 0;
// Counts, from 1, the slots placed or emptied (an empty slot filled by
// ObjectNumber need not count): what a number was found to hold is still
// what it holds while the count is the same.
inline uintptr_t g_changes = 1;
}  // namespace objecttable

// What the slot of that number holds under that tag; NULL for number 0, a
// number outside the table, an empty slot or a slot of another tag.
inline void* ObjectAt(int32_t number, ObjectTag tag) {
  using namespace objecttable;
  // One unsigned test for both ends (a negative number is a large one);
  // slot 0 stays empty, so number 0 fails on the tag.
  if (static_cast<uint32_t>(number) >= static_cast<uint32_t>(g_capacity)) return nullptr;
  const ObjectSlot& slot = g_slots[number];
  return slot.tag == tag ? slot.pointer : nullptr;
}
inline BiSymbol* ObjectSymbol(int32_t number) {
  return static_cast<BiSymbol*>(ObjectAt(number, kObjectSymbol));
}
inline void* ObjectStorage(int32_t number) { return ObjectAt(number, kObjectStorage); }
inline void* ObjectEntry(int32_t number) { return ObjectAt(number, kObjectEntry); }

// The number of slots, number 0 included (a multiple of 256).
int32_t ObjectTableCapacity();
// How many slots hold something: a program that took numbers and was
// removed again leaves the count as it found it.
int32_t ObjectSlotsInUse();
