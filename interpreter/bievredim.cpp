/*
 * Gives a descriptor array new bounds, from ReDim operands on the value stack or from the array's
 * declared dimension list. Both entry points collect a NewShape and hand it to Resize, which
 * checks it and counts its elements. Resize then either moves the old elements into a new block or
 * clears them and starts afresh. Last, the array's initializer runs on the elements that are new,
 * so the descriptor must already hold its new size by then.
 */
#include <algorithm>
#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "interpreter/bievsupport.h"
#include "symbols/biinitializer.h"
#include "symbols/bivalue.h"

// ReDim: new bounds for a descriptor array, its elements kept (Preserve) or
// made afresh. Every check is made, and the new data block allocated,
// before the array changes, so a failed ReDim leaves it as it was.

namespace {

constexpr int32_t kMaxDimensions = 63;
constexpr int32_t kStrictMaxExtent = 32767;
constexpr int32_t kQuietAllocation = 2;  // the caller reports the failure itself

// The request while it is being checked, kept apart from the descriptor. Resize fills in elements,
// and replaces elementSize when the array already has data.
struct NewShape {
  ArrayBound bounds[kMaxDimensions];
  int32_t dimensions;
  uint32_t elementSize;
  uint64_t elements;
};

// The strict limit counts elements of one dimension, not the upper bound: under strictQuery 32767
// passes and 32768 raises.
void CheckExtent(int64_t extent) {
  bool strict = RunTimeHooks.strictQuery();
  if (extent < 1 || (strict && extent > kStrictMaxExtent)) RaiseError(kSubscriptOutOfRange);
}

// The element count of the bounds, within a 32-bit data size.
uint64_t CountElements(const NewShape& shape) {
  uint64_t elements = 1;
  for (int32_t i = 0; i < shape.dimensions; ++i) {
    elements *= static_cast<uint64_t>(shape.bounds[i].count);
    // Tested after each dimension, so the running product is still small when the next positive
    // count multiplies it, and 64 bits hold the result.
    if (elements * shape.elementSize > UINT32_MAX) RaiseError(kInsufficientMemory);
  }
  return elements;
}

void ClearElements(BiSymbol* elementType, ArrayDescriptor* descriptor, uint64_t from,
                   uint64_t to) {
  if (!elementType || !descriptor->data) return;
  auto* data = static_cast<char*>(descriptor->data);
  for (uint64_t i = from; i < to; ++i)
    ClearValue(elementType, data + i * descriptor->elementSize, elementType);
}

// Derived from the data size, not the bounds; no data or a zero element size gives 0, which also
// avoids a division by zero.
uint64_t ElementCount(const ArrayDescriptor* descriptor) {
  return descriptor->data && descriptor->elementSize ? descriptor->dataSize / descriptor->elementSize
                                                     : 0;
}

// A zeroed data block of that many elements; 7 when the heap refuses it.
void* NewArrayData(uint64_t elements, uint32_t elementSize) {
  void* data = ZuCallocEx(static_cast<uint32_t>(elements), elementSize, kQuietAllocation);
  if (!data) RaiseError(kInsufficientMemory);
  return data;
}

void PreserveResize(BiSymbol* elementType, ArrayDescriptor* descriptor, const NewShape& shape) {
  int32_t last = shape.dimensions - 1;
  for (int32_t i = 0; i <= last; ++i) {
    const ArrayBound& old = descriptor->bounds[i];
    // Only the last dimension may change its count, and no lower bound may move. Kept elements
    // then stay at the same offsets from the start of the block, and one copy preserves them.
    if (shape.bounds[i].lower != old.lower || (i < last && shape.bounds[i].count != old.count))
      RaiseError(kSubscriptOutOfRange);
  }
  const uint32_t elementSize = descriptor->elementSize;
  uint64_t before = ElementCount(descriptor);
  void* data = NewArrayData(shape.elements, elementSize);
  std::memcpy(data, descriptor->data, std::min(before, shape.elements) * elementSize);
  // The copied elements now belong to the new block, so only those cut off are cleared in the old
  // one. Going from 3 by 4 to 3 by 2 copies elements 0 to 5 and clears 6 to 11.
  if (shape.elements < before) ClearElements(elementType, descriptor, shape.elements, before);
  FreeArrayData(descriptor);
  descriptor->data = data;
  descriptor->dataSize = static_cast<uint32_t>(shape.elements * elementSize);
  descriptor->bounds[last].count = shape.bounds[last].count;
}

void FreshResize(BiSymbol* elementType, ArrayDescriptor* descriptor, const NewShape& shape) {
  // Both blocks are obtained before the old contents are touched; if the second fails, the first
  // is given back.
  void* data = NewArrayData(shape.elements, shape.elementSize);
  auto* bounds = static_cast<ArrayBound*>(ZuCalloc(shape.dimensions, sizeof(ArrayBound)));
  if (!bounds) {
    ZuFree(data);
    RaiseError(kInsufficientMemory);
  }
  std::memcpy(bounds, shape.bounds, shape.dimensions * sizeof(ArrayBound));
  // Clearing steps through the old block by the descriptor's old element size, so it must precede
  // the new values below.
  ClearElements(elementType, descriptor, 0, ElementCount(descriptor));
  FreeArrayData(descriptor);
  ZuFree(descriptor->bounds);
  descriptor->bounds = bounds;
  descriptor->dimensionCount = static_cast<uint8_t>(shape.dimensions);
  descriptor->elementSize = static_cast<uint16_t>(shape.elementSize);
  descriptor->dataSize = static_cast<uint32_t>(shape.elements * shape.elementSize);
  descriptor->data = data;
}

// Runs the array's initializer for each element from `from` on.
void InitializeElements(BiSymbol* array, ArrayDescriptor* descriptor, uint64_t from) {
  if (!HasCompiledInitializer(array) || !descriptor->data) return;
  auto* data = static_cast<char*>(descriptor->data);
  for (uint64_t i = from; i < ElementCount(descriptor); ++i)
    ExecuteProcedure(array->kindWords.variable.initializer, nullptr,
                     data + i * descriptor->elementSize, nullptr, nullptr, nullptr, false);
}

void Resize(BiSymbol* array, ArrayDescriptor* descriptor, bool preserve, NewShape& shape) {
  BiSymbol* elementType = array->typeSymbol;
  bool hasData = descriptor->data != nullptr;
  // An array with data keeps the element size it was made with, whatever the caller passed.
  if (hasData) shape.elementSize = descriptor->elementSize;
  // Preserve on an array without data has nothing to keep and takes the fresh path.
  bool keep = preserve && hasData && descriptor->bounds &&
              descriptor->dimensionCount == shape.dimensions;
  // The descriptor stores the element size in 16 bits.
  if (shape.elementSize > UINT16_MAX) RaiseError(kInsufficientMemory);
  // A dimension count of 0 accepts any number of dimensions; otherwise the number is fixed, with
  // or without Preserve.
  if (descriptor->dimensionCount != 0 && descriptor->dimensionCount != shape.dimensions)
    RaiseError(kWrongDimensions);
  for (int32_t i = 0; i < shape.dimensions; ++i) {
    if (!keep || i == shape.dimensions - 1) CheckExtent(shape.bounds[i].count);
  }
  shape.elements = CountElements(shape);
  // Read before the resize changes the descriptor. Growing from 6 to 12 elements with Preserve
  // initializes 6 to 11; a fresh array starts again from 0.
  uint64_t before = ElementCount(descriptor);
  if (keep) {
    PreserveResize(elementType, descriptor, shape);
  } else {
    FreshResize(elementType, descriptor, shape);
    before = 0;
  }
  if (!(descriptor->flags & ArrayFlagRegistryElements)) descriptor->elementType = elementType;
  InitializeElements(array, descriptor, before);
}

}  // namespace

void ReDimArray(BiSymbol* array, ArrayDescriptor* descriptor, bool preserve, int32_t elementSize,
                int32_t dimensionCount, ValueCell** top) {
  if (dimensionCount < 1 || dimensionCount > kMaxDimensions) RaiseError(kWrongDimensions);
  if (elementSize < 0) RaiseError(kInternalError);
  NewShape shape{};
  shape.dimensions = dimensionCount;
  shape.elementSize = static_cast<uint32_t>(elementSize);
  // Each dimension has two cells, upper bound first and then lower: 10 and 1 give a count of 10.
  // The cells are popped before Resize, so they are gone even when it raises.
  ValueCell* pairs = *top - 2 * dimensionCount;
  for (int32_t i = 0; i < dimensionCount; ++i) {
    int32_t upper = pairs[2 * i].integer;
    int32_t lower = pairs[2 * i + 1].integer;
    shape.bounds[i] = {lower, upper - lower + 1};
  }
  *top = pairs;
  Resize(array, descriptor, preserve, shape);
}

void AllocateDeclaredArray(BiSymbol* array, ArrayDescriptor* descriptor) {
  NewShape shape{};
  for (const DimensionNode* node = array->dimensions; node; node = node->next) {
    // Tested before the store, since bounds has room for just kMaxDimensions entries.
    if (shape.dimensions == kMaxDimensions) RaiseError(kWrongDimensions);
    shape.bounds[shape.dimensions++] = {node->lowerBound, node->elementCount};
  }
  if (shape.dimensions == 0) RaiseError(kWrongDimensions);
  BiSymbol* elementType = array->typeSymbol;
  shape.elementSize = elementType && elementType->size > 0 ? elementType->size : 0;
  Resize(array, descriptor, false, shape);
}
