/*
 * Keeps the process-wide array that maps numbers to tagged pointers. ObjectNumber searches it by
 * pointer and tag and can fill a free slot, while PlaceObject and ClearObject work on a number the
 * caller already has. All growth goes through GrowTo, and g_slotsInUse follows each slot that
 * turns from empty to filled or back.
 */
#include "symbols/bisym_objects.h"

#include <algorithm>
#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"

namespace {

constexpr int32_t kGrowthStep = 256;

using objecttable::ObjectSlot;
using objecttable::g_capacity;
using objecttable::g_slots;

// The slots that hold something, number 0 and the predefined ones included.
int32_t g_slotsInUse = 0;

// Grows the table to hold at least `capacity` slots, rounded up to a
// multiple of 256, with the new slots empty. Raises error 7 and answers
// false when the count or the block cannot grow.
bool GrowTo(int64_t capacity) {
  // A request for 257 slots becomes 512, one for 256 stays 256.
  int64_t rounded = (capacity + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
  int64_t bytes = rounded * static_cast<int64_t>(sizeof(ObjectSlot));
  // ZuRealloc gets the size as 32 bits, so the 64-bit figures are tested before the casts.
  if (rounded > INT32_MAX || bytes > UINT32_MAX) {
    RaiseError(kInsufficientMemory);
    return false;
  }
  auto* grown = static_cast<ObjectSlot*>(ZuRealloc(g_slots, static_cast<uint32_t>(bytes)));
  if (grown == nullptr) {
    RaiseError(kInsufficientMemory);
    return false;
  }
  // g_capacity still holds the old count here, so the slots already filled are left alone.
  std::memset(grown + g_capacity, 0, (rounded - g_capacity) * sizeof(ObjectSlot));
  g_slots = grown;
  g_capacity = static_cast<int32_t>(rounded);
  return true;
}

}  // namespace

int32_t ObjectNumber(const void* pointer, ObjectTag tag, bool add) {
  int32_t firstEmpty = 0;
  for (int32_t number = 1; number < g_capacity; ++number) {
    const ObjectSlot& slot = g_slots[number];
    // An empty slot does not end the search, because the pointer may sit at a higher number.
    if (slot.pointer == pointer && slot.tag == tag) return number;
    if (firstEmpty == 0 && slot.tag == kObjectEmpty && number > kPredefinedObjectNumbers)
      firstEmpty = number;
  }
  if (!add || pointer == nullptr) return 0;
  if (firstEmpty == 0) {
    // An empty table gives number 254 and grows to 256 slots; a full one of 256 gives number 256
    // and grows to 512.
    firstEmpty = std::max(g_capacity, kPredefinedObjectNumbers + 1);
    if (!GrowTo(static_cast<int64_t>(firstEmpty) + 1)) return 0;
  }
  g_slots[firstEmpty] = {const_cast<void*>(pointer), tag};
  ++g_slotsInUse;
  return firstEmpty;
}

int32_t SymbolObjectNumber(BiSymbol* symbol) {
  if (symbol->objectNumber == 0) symbol->objectNumber = ObjectNumber(symbol, kObjectSymbol, true);
  return symbol->objectNumber;
}

bool PlaceObject(int32_t number, ObjectTag tag, void* pointer) {
  if (number <= 0) return false;
  if (number >= g_capacity && !GrowTo(static_cast<int64_t>(number) + 1)) return false;
  ObjectSlot& slot = g_slots[number];
  if (slot.tag != kObjectEmpty && slot.tag != tag) return false;
  // Filling an empty slot adds 1, replacing a pointer adds 0, and NULL for a filled slot subtracts
  // 1.
  g_slotsInUse += (pointer != nullptr) - (slot.tag != kObjectEmpty);
  slot = {pointer, pointer == nullptr ? kObjectEmpty : tag};
  ++objecttable::g_changes;
  return true;
}

void ClearObject(int32_t number) {
  if (number > 0 && number < g_capacity) {
    g_slotsInUse -= g_slots[number].tag != kObjectEmpty;
    g_slots[number] = {nullptr, kObjectEmpty};
    ++objecttable::g_changes;
  }
}

int32_t ObjectTableCapacity() { return g_capacity; }

int32_t ObjectSlotsInUse() { return g_slotsInUse; }
