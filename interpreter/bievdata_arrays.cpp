#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievdata_controls.h"
#include "interpreter/bievdata_internal.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievsupport.h"
#include "symbols/opcodes.h"
#include "values/biarray.h"

// Elements of arrays of any number of dimensions (opcodes 305 load, 306
// address, 307 store). Operands: element type code, array location, member
// offset, subscript count, then the fixed length (String * n) or the
// Type's object number (user Type) for a load or store, then the Variant
// flag for a Variant load. One Integer subscript per dimension is on top,
// the first dimension's topmost; a store's value lies below them, and
// below that the array's address when it is on the stack. The first
// subscript varies fastest. An Object element holds a use of its
// reference: a load pushes one more, a store hands the value's use over.
// A control array takes one subscript, the index its element's object
// carries; an address or a store of a missing element takes a new slot.

void LoadElementValue(ValueCell* cell, void* element, int32_t type, int32_t extra) {
  if (type != kTypeObject) {
    LoadValue(cell, element, type, extra);
    return;
  }
  ObjectRef* ref;
  std::memcpy(&ref, element, sizeof(ref));
  if (ref) ObjectRefAddUse(ref);
  *cell = {};
  cell->object = ref;
}

void StoreElementValue(void* element, ValueCell* value, int32_t type, int32_t extra) {
  if (type == kTypeObject)
    AssignObject(static_cast<ObjectRef**>(element), value->object);
  else
    StoreValue(element, value, type, extra);
}

// Lets go of a value that cannot be stored.
void DiscardValue(ValueCell* value, int32_t type) {
  if (type == kTypeObject)
    DropObjectUse(value->object);
  else
    DiscardCell(value, type == kTypeFixedString ? kTypeString : type);
}

namespace {

struct ElementOperands {
  int32_t type;
  ArrayLocation location;
  int32_t memberOffset;
  int32_t subscriptCount;
};

ElementOperands ReadElementOperands(int32_t*& pc) {
  ElementOperands operands{};
  operands.type = *pc++;
  operands.location = ReadArrayLocation(pc);
  operands.memberOffset = *pc++;
  operands.subscriptCount = *pc++;
  return operands;
}

int32_t ElementExtra(int32_t*& pc, int32_t type) {
  return type == kTypeFixedString || type == kTypeUserType ? *pc++ : 0;
}

// The linear index of the element the subscripts name; an array without
// bounds, another dimension count or a subscript out of its bounds raises 9.
// A control array's element is searched by its index (taken, see
// ControlElementSlot).
uint32_t ElementIndex(ArrayDescriptor* array, const ValueCell* subscripts, int32_t count,
                      bool take) {
  if (!array->data || !array->bounds || array->dimensionCount != count)
    RaiseError(kSubscriptOutOfRange);
  if (array->flags & ArrayFlagControlArray)
    return ControlElementSlot(array, subscripts[0].integer, take);
  uint64_t index = 0;
  uint64_t stride = 1;
  for (int32_t dimension = 0; dimension < count; ++dimension) {
    const ArrayBound& bound = array->bounds[dimension];
    int64_t offset = static_cast<int64_t>(subscripts[count - 1 - dimension].integer) - bound.lower;
    if (offset < 0 || offset >= bound.count) RaiseError(kSubscriptOutOfRange);
    index += static_cast<uint64_t>(offset) * stride;
    stride *= static_cast<uint64_t>(bound.count);
  }
  if (index * array->elementSize >= array->dataSize) RaiseError(kSubscriptOutOfRange);
  return static_cast<uint32_t>(index);
}

void* MemberAddress(const ArrayDescriptor* array, uint32_t index, int32_t memberOffset) {
  return static_cast<uint8_t*>(ArrayElementAddress(array, index)) + memberOffset;
}

bool LoadElement(EvalRegisters& r) {
  ElementOperands operands = ReadElementOperands(r.pc);
  int32_t extra = ElementExtra(r.pc, operands.type);
  if (operands.type == kTypeVariant) ++r.pc;  // the default-member flag
  ValueCell* subscripts = r.top - operands.subscriptCount;
  ValueCell* result = subscripts;
  if (operands.location.mode == kArrayOnStack) --result;
  ArrayDescriptor* array = LocatedArray(r, operands.location, subscripts - 1);
  uint32_t index = ElementIndex(array, subscripts, operands.subscriptCount, false);
  r.top = result;
  LoadElementValue(result, MemberAddress(array, index, operands.memberOffset), operands.type,
                   extra);
  ++r.top;
  return true;
}

// Remembers the element for a by-reference conversion (opcode 699). A
// control-array element always has an object, which carries its index.
bool ElementAddress(EvalRegisters& r) {
  ElementOperands operands = ReadElementOperands(r.pc);
  ValueCell* subscripts = r.top - operands.subscriptCount;
  ValueCell* result = subscripts;
  if (operands.location.mode == kArrayOnStack) --result;
  ArrayDescriptor* array = LocatedArray(r, operands.location, subscripts - 1);
  uint32_t index = ElementIndex(array, subscripts, operands.subscriptCount, true);
  if (array->flags & ArrayFlagControlArray)
    PrepareControlElement(array, index, subscripts[0].integer);
  r.state->lastElement = {array, index, operands.memberOffset};
  *result = {};
  result->address = MemberAddress(array, index, operands.memberOffset);
  r.top = result + 1;
  return true;
}

// A value that cannot be stored is let go of before the error is raised.
// An object stored into a control array carries the element's index.
bool StoreElement(EvalRegisters& r) {
  ElementOperands operands = ReadElementOperands(r.pc);
  int32_t extra = ElementExtra(r.pc, operands.type);
  ValueCell* subscripts = r.top - operands.subscriptCount;
  ValueCell* value = subscripts - 1;
  r.top = operands.location.mode == kArrayOnStack ? value - 1 : value;
  void* element = nullptr;
  try {
    ArrayDescriptor* array = LocatedArray(r, operands.location, value - 1);
    element = MemberAddress(array, ElementIndex(array, subscripts, operands.subscriptCount, true),
                            operands.memberOffset);
    if ((array->flags & ArrayFlagControlArray) && operands.type == kTypeObject && value->object)
      value->object->controlIndex = subscripts[0].integer;
  } catch (...) {
    DiscardValue(value, operands.type);
    throw;
  }
  StoreElementValue(element, value, operands.type, extra);
  return true;
}

}  // namespace

void InstallArrayElementInstructions() {
  SetInstructionHandler(kOpLoadElement, LoadElement);
  SetInstructionHandler(kOpElementAddress, ElementAddress);
  SetInstructionHandler(kOpStoreElement, StoreElement);
  InstallControlArrayInstruction();
}
