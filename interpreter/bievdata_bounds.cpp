#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "interpreter/bievdata_internal.h"
#include "interpreter/bievsupport.h"
#include "symbols/bisym_objects.h"
#include "symbols/opcodes.h"
#include "values/biarray.h"

// Elements of arrays with constant bounds, array bounds and sizes, and
// whole arrays.

namespace {

constexpr int32_t kMaxDimensions = 63;
constexpr int32_t kInlineBounds = 4;  // the bounds location mode that lists them

void PushInteger(ValueCell* cell, int64_t value) {
  if (value < -32768 || value > 32767) RaiseError(kValueAboveRange);
  *cell = {};
  cell->integer = static_cast<int16_t>(value);
}

// Opcode 268: subscript count n, element size, n pairs {lower bound,
// element count}, member offset. Pops n Integer subscripts (the first
// dimension's topmost) and advances the array address below them to the
// element's member; the first subscript varies fastest, as in the
// declared layout.
bool ConstantElementAddress(EvalRegisters& r) {
  int32_t count = r.pc[0];
  int64_t stride = r.pc[1];
  const int32_t* pairs = r.pc + 2;
  int32_t memberOffset = pairs[2 * count];
  r.pc += 3 + 2 * count;
  ValueCell* subscripts = r.top - count;
  int64_t offset = memberOffset;
  for (int32_t dimension = 0; dimension < count; ++dimension) {
    int32_t lower = pairs[2 * dimension];
    int32_t extent = pairs[2 * dimension + 1];
    int64_t step = static_cast<int64_t>(subscripts[count - 1 - dimension].integer) - lower;
    if (step < 0 || step >= extent) RaiseError(kSubscriptOutOfRange);
    offset += step * stride;
    stride *= extent;
  }
  r.top = subscripts;
  ValueCell* array = r.top - 1;
  array->address = static_cast<uint8_t*>(array->address) + offset;
  return true;
}

// 345 and 346: the dimension d on top (1-based) becomes its lower or upper
// bound. Bounds listed inline (mode 4: count, then one value per
// dimension) are taken from the code.
template <bool kUpper>
bool Bound(EvalRegisters& r) {
  ValueCell* cell = r.top - 1;
  int32_t dimension = cell->integer;
  if (r.pc[0] == kInlineBounds) {
    int32_t count = r.pc[1];
    const int32_t* values = r.pc + 2;
    r.pc += 2 + count;
    if (dimension < 1 || dimension > count) RaiseError(kSubscriptOutOfRange);
    PushInteger(cell, values[dimension - 1]);
    return true;
  }
  ArrayLocation location = ReadArrayLocation(r.pc);
  const ArrayDescriptor* array = LocatedArray(r, location, cell - 1);
  if (dimension < 1 || dimension > array->dimensionCount || !array->bounds)
    RaiseError(kSubscriptOutOfRange);
  const ArrayBound& bound = array->bounds[dimension - 1];
  if (location.mode == kArrayOnStack) r.top = cell--;
  PushInteger(cell, kUpper ? static_cast<int64_t>(bound.lower) + bound.count - 1 : bound.lower);
  return true;
}

// Opcode 344: the Integer n on top becomes the array's data size divided
// by n.
bool ArrayElementCount(EvalRegisters& r) {
  ValueCell* cell = r.top - 1;
  int32_t divisor = cell->integer;
  ArrayLocation location = ReadArrayLocation(r.pc);
  const ArrayDescriptor* array = LocatedArray(r, location, cell - 1);
  if (divisor <= 0) RaiseError(kInternalError);
  if (location.mode == kArrayOnStack) r.top = cell--;
  PushInteger(cell, array->data ? array->dataSize / static_cast<uint32_t>(divisor) : 0);
  return true;
}

// Opcode 347: the address of element 0 (NULL for an array without data).
bool ArrayValue(EvalRegisters& r) {
  ArrayLocation location = ReadArrayLocation(r.pc);
  bool stacked = location.mode == kArrayOnStack;
  ValueCell* cell = stacked ? r.top - 1 : r.top;
  const ArrayDescriptor* array = LocatedArray(r, location, cell);
  *cell = {};
  cell->address = array->data;
  r.top = cell + 1;
  return true;
}

// Opcode 348: the storage of a fixed-size array (its address on top) seen
// through a descriptor of the array's declared dimensions. The descriptor
// borrows the storage, so ReDim refuses it; it is a temporary of the frame,
// freed at the statement's end.
bool ArrayReference(EvalRegisters& r) {
  const BiSymbol* array = ObjectSymbol(*r.pc++);
  if (!array || !array->dimensions) RaiseError(kInternalError);
  int32_t dimensions = 0;
  uint64_t elements = 1;
  for (const DimensionNode* node = array->dimensions; node; node = node->next) {
    if (++dimensions > kMaxDimensions) RaiseError(kWrongDimensions);
    elements *= static_cast<uint64_t>(node->elementCount);
  }
  TemporaryRecord* record = AddTemporary(&CurrentFrame()->temporaries, kTypeArray);
  auto* descriptor = static_cast<ArrayDescriptor*>(ZuCalloc(1, sizeof(ArrayDescriptor)));
  auto* bounds =
      static_cast<ArrayBound*>(ZuCalloc(static_cast<uint32_t>(dimensions), sizeof(ArrayBound)));
  if (!descriptor || !bounds) {
    ZuFree(descriptor);
    ZuFree(bounds);
    RaiseError(kInsufficientMemory);
  }
  int32_t i = 0;
  for (const DimensionNode* node = array->dimensions; node; node = node->next)
    bounds[i++] = {node->lowerBound, node->elementCount};
  descriptor->flags = ArrayFlagBorrowedStorage;
  descriptor->dimensionCount = static_cast<uint8_t>(dimensions);
  descriptor->dataSize = static_cast<uint32_t>(array->size);
  descriptor->elementSize = static_cast<uint16_t>(elements ? array->size / elements : 0);
  descriptor->data = r.top[-1].address;
  descriptor->bounds = bounds;
  descriptor->elementType = array->typeSymbol;
  record->value.address = descriptor;
  r.top[-1].address = descriptor;
  return true;
}

}  // namespace

void InstallArrayBoundsInstructions() {
  SetInstructionHandler(kOpConstantElementAddress, ConstantElementAddress);
  SetInstructionHandler(kOpLBound, Bound<false>);
  SetInstructionHandler(kOpUBound, Bound<true>);
  SetInstructionHandler(kOpArrayElementCount, ArrayElementCount);
  SetInstructionHandler(kOpArrayValue, ArrayValue);
  SetInstructionHandler(kOpArrayReference, ArrayReference);
}
