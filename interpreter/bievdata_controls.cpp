/*
 * Finds, grows and fills control arrays, whose elements are looked up by the controlIndex their
 * objects carry. Opcode 23 gives a new array 16 empty slots; later an address instruction asks
 * ControlElementSlot for a slot and has PrepareControlElement put an object there. A taken slot
 * stays empty until the caller fills it. Slot numbers pass between these steps, not element
 * pointers, because growing resizes the data.
 */
#include "interpreter/bievdata_controls.h"

#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "interpreter/bievprim.h"
#include "symbols/biobjectref.h"
#include "symbols/bitypes.h"
#include "symbols/opcodes.h"
#include "values/bistringvalue.h"

namespace {

constexpr int32_t kSlotsPerStep = 16;  // a new array's slots, and each growth
constexpr uint16_t kSlotSize = BuiltinTypeLayout(kTypeObject).size;
// Slots reads the data as an array of ObjectRef pointers, so the declared size must equal a
// pointer's.
static_assert(kSlotSize == sizeof(ObjectRef*));

ObjectRef** Slots(const ArrayDescriptor* array) { return static_cast<ObjectRef**>(array->data); }

uint32_t SlotCount(const ArrayDescriptor* array) { return array->dataSize / kSlotSize; }

void RaiseNoSuchElement(int32_t index) {
  BiString text = TemporaryStringOf(std::to_string(index));
  RaiseErrorWithText(kNoSuchElement, text.text, text.length);
}

// Adds empty slots at the end; the new slot of the lowest number.
uint32_t Grow(ArrayDescriptor* array) {
  // The count before the resize is the number of the first new slot: a full array of 16 returns 16
  // and ends with 32.
  uint32_t first = SlotCount(array);
  ResizeArrayData(array, static_cast<uint64_t>(array->dataSize) + kSlotsPerStep * kSlotSize);
  array->bounds[0].count += kSlotsPerStep;
  return first;
}

// Opcode 23: the control-array member of a new object, whose descriptor
// holds nothing yet, gets 16 empty slots.
bool InitControlArray(EvalRegisters& r) {
  auto* array = static_cast<ArrayDescriptor*>((--r.top)->address);
  ArrayDescriptor made{};
  made.elementSize = kSlotSize;
  made.dataSize = kSlotsPerStep * kSlotSize;
  if (!AllocArrayData(&made)) return true;
  auto* bound = static_cast<ArrayBound*>(ZuCalloc(1, sizeof(ArrayBound)));
  if (!bound) {
    FreeArrayData(&made);
    RaiseError(kInsufficientMemory);
    return true;
  }
  *bound = {0, kSlotsPerStep};
  // The object's descriptor is written only after both allocations have succeeded, so a failure
  // above leaves it unchanged.
  array->flags = ArrayFlagControlArray;
  array->dimensionCount = 1;
  array->elementSize = made.elementSize;
  array->dataSize = made.dataSize;
  array->data = made.data;
  array->bounds = bound;
  return true;
}

}  // namespace

uint32_t ControlElementSlot(ArrayDescriptor* array, int32_t index, bool take) {
  if (index < 0) RaiseError(kBadIndex);
  ObjectRef** slots = Slots(array);
  uint32_t count = SlotCount(array);
  // An element with the index may lie behind an empty slot, so all slots are searched first. With
  // indexes 5, none, 7 in slots 0 to 2, index 7 gives 2, and 9 with take gives 1.
  for (uint32_t slot = 0; slot < count; ++slot) {
    if (slots[slot] && slots[slot]->controlIndex == index) return slot;
  }
  if (!take) {
    RaiseNoSuchElement(index);
    return 0;  // the raise returns only outside a run
  }
  for (uint32_t slot = 0; slot < count; ++slot) {
    if (!slots[slot]) return slot;
  }
  return Grow(array);
}

void PrepareControlElement(ArrayDescriptor* array, uint32_t slot, int32_t index) {
  ObjectRef** slots = Slots(array);
  ObjectRef*& element = slots[slot];
  if (!element) {
    // If slot 0 is empty, as when it is the one being filled, there is no class to copy.
    ObjectRef* first = slots[0];
    ObjectRef* fresh = FindOrCreateObjectRef(0, first ? first->classDeclaration : nullptr);
    if (!fresh) return;
    ObjectRefAddUse(fresh);
    element = fresh;
  }
  element->controlIndex = index;
}

void InstallControlArrayInstruction() {
  SetInstructionHandler(kOpInitControlArray, InitControlArray);
}
