/*
 * Lets the broker read, resize, free and fill OLE safe arrays as sequences, where a value is a
 * slot holding the SAFEARRAY pointer. Shape and element addresses are read straight from the
 * descriptor, while allocation, locking, resizing and destruction go through the OLE calls. The
 * element loops come from the base class, which calls back into Bounds, ElementAddress, Lock and
 * Unlock. OLE refuses to resize or destroy a locked array, so each lock taken for such a loop has
 * to be released before those calls.
 */
#include "broker/zynsafearray.h"

#include "foundation/zuclass.h"
#include "platform/oleauto.h"

namespace {

// Accepts a null value as well as a null slot, so methods asked about the type alone see no array.
SAFEARRAY* ArrayOf(void* value) { return value ? *static_cast<SAFEARRAY**>(value) : nullptr; }

// The feature bit that tells SafeArrayDestroy what the elements are.
uint16_t FeatureFor(ZynType* element) {
  // Element types not listed, and a missing element, give 0, and ConvertFrom then leaves the
  // descriptor's features as they were allocated.
  switch (element ? element->Code() : 0) {
    case ZynTypeAny: return FADF_VARIANT;
    case ZynTypeString: return FADF_BSTR;
    case ZynTypeObjectRef: return FADF_UNKNOWN;
    default: return 0;
  }
}

}  // namespace

ZynOleSafeArray::ZynOleSafeArray(ZuAtom* name, ZynType* element, ZynType* handle)
    : ZynSequence(name, handle, element) {
  // The lock flag makes the base class loops call Lock and Unlock; the other makes them ask
  // DimensionCount instead of assuming one dimension.
  SetTypeFlags(ZynTypeNeedsLock | ZynTypeMultiDim);
}

ZuClassDescriptor* ZynOleSafeArray::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynOleSafeArray", &ZynSequence::ClassDescriptor);
}

ZuClassDescriptor* ZynOleSafeArray::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynOleSafeArray::IsNull(void* value) { return ArrayOf(value) ? 0 : 1; }

int32_t ZynOleSafeArray::DimensionCount(void* value) {
  SAFEARRAY* array = ArrayOf(value);
  // 0 stands for a count not known without an array, which CanConvertFrom in the base class treats
  // as matching any count.
  return array ? array->cDims : 0;
}

int32_t ZynOleSafeArray::Bounds(void* value, int32_t* extents, int32_t* lowers) {
  SAFEARRAY* array = ArrayOf(value);
  // Without an array the outputs are left untouched. The result is 0 in either case, as a safe
  // array has no fixed maximum.
  for (uint16_t d = 0; array && d < array->cDims; ++d) {
    if (extents) extents[d] = static_cast<int32_t>(array->rgsabound[d].cElements);
    if (lowers) lowers[d] = array->rgsabound[d].lLbound;
  }
  return 0;
}

void* ZynOleSafeArray::ElementAddress(void* value, const int32_t* indexes) {
  SAFEARRAY* array = ArrayOf(value);
  if (!array || !array->pvData) return nullptr;
  // Offset and stride count elements in 64 bits and are scaled to bytes only at the end.
  int64_t offset = 0;
  int64_t stride = 1;
  for (uint16_t d = 0; d < array->cDims; ++d) {
    offset += (int64_t{indexes[d]} - array->rgsabound[d].lLbound) * stride;
    stride *= array->rgsabound[d].cElements;
  }
  return static_cast<char*>(array->pvData) + offset * array->cbElements;
}

int32_t ZynOleSafeArray::SetLength(void* value, int32_t count) {
  SAFEARRAY* array = ArrayOf(value);
  // A locked array cannot be resized: its elements are not freed either.
  if (!array || count < 0 || array->cLocks > 0) return 0;
  const auto current = static_cast<int32_t>(array->rgsabound[0].cElements);
  if (count == current) return 1;
  // Keeps the lower bound, so the existing elements keep their indexes.
  SAFEARRAYBOUND bound{static_cast<uint32_t>(count), array->rgsabound[0].lLbound};
  if (count < current) {
    // The elements cut off must be freed while they still lie inside the array, so this comes
    // before the resize.
    FreeElementsFrom(value, count, 0);
    return SafeArrayRedim(array, &bound) == S_OK ? 1 : 0;
  }
  if (SafeArrayRedim(array, &bound) != S_OK) return 0;
  // New elements start at the old count: growing from 3 to 5 initialises elements 3 and 4.
  InitElementsFrom(value, current);
  return 1;
}

int32_t ZynOleSafeArray::Lock(void* value) {
  SAFEARRAY* array = ArrayOf(value);
  return array && SafeArrayLock(array) == S_OK ? 1 : 0;
}

void ZynOleSafeArray::Unlock(void* value) {
  if (SAFEARRAY* array = ArrayOf(value)) SafeArrayUnlock(array);
}

void ZynOleSafeArray::FreeValue(void* value, intptr_t extra) {
  SAFEARRAY* array = ArrayOf(value);
  if (!array) return;
  // The elements go through their own type first, so that what the
  // descriptor's feature bits do not name is freed too.
  ZynSequence::FreeValue(value, extra);
  // A static array keeps its descriptor and storage and stays in the slot with its elements freed,
  // which ConvertFrom relies on to refill it.
  if (array->fFeatures & FADF_STATIC) return;
  if (SafeArrayDestroy(array) == S_OK) *static_cast<SAFEARRAY**>(value) = nullptr;
}

int32_t ZynOleSafeArray::ConvertFrom(ZynType* source, void* value, void* target, int32_t assign,
                                     uint32_t flags, intptr_t extra) {
  auto* slot = static_cast<SAFEARRAY**>(target);
  SAFEARRAY* reused = nullptr;
  if (assign && *slot) {
    // Remembered before the call below, which only empties a static array but destroys any other
    // and clears the slot.
    if ((*slot)->fFeatures & FADF_STATIC) reused = *slot;
    FreeValue(target, extra);
  }
  ZynResolvedSource resolved(source, value, ZynTypeSequence, this, extra);
  if (!resolved.Present() || resolved.Type()->Family() != ZynTypeSequence)
    return ZynConvertIncompatible;
  ZynType* element = Element();
  if (!element) return ZynConvertIncompatible;
  if (reused) {
    // The storage of a static array cannot be replaced, so its element size has to match already;
    // ConvertElements then checks the shape.
    if (reused->cbElements != static_cast<uint32_t>(element->Size())) return ZynConvertShapeMismatch;
    return ConvertElements(resolved.Type(), resolved.Value(), target, 0, flags, extra);
  }
  auto* from = static_cast<ZynSequence*>(resolved.Type());
  if (from->IsNull(resolved.Value())) {
    *slot = nullptr;  // no array stays no array
    return 0;
  }
  const Shape shape = [&] {
    Shape s;
    const int32_t dims = from->HasTypeFlags(ZynTypeMultiDim) ? from->DimensionCount(resolved.Value()) : 1;
    s.extents.resize(static_cast<size_t>(dims > 0 ? dims : 0));
    s.lowers.resize(s.extents.size());
    from->Bounds(resolved.Value(), s.extents.data(), s.lowers.data());
    return s;
  }();
  SAFEARRAY* array = nullptr;
  if (shape.extents.empty() ||
      SafeArrayAllocDescriptor(static_cast<uint32_t>(shape.extents.size()), &array) != S_OK)
    return ZynConvertNoMemory;
  // Element size and bounds must be set before SafeArrayAllocData, which works out the size of the
  // data block from them.
  array->cbElements = static_cast<uint32_t>(element->Size());
  for (size_t d = 0; d < shape.extents.size(); ++d)
    array->rgsabound[d] = SAFEARRAYBOUND{static_cast<uint32_t>(shape.extents[d]), shape.lowers[d]};
  if (SafeArrayAllocData(array) != S_OK) {
    SafeArrayDestroyDescriptor(array);
    return ZynConvertNoMemory;
  }
  if (uint16_t feature = FeatureFor(element)) array->fFeatures = feature;
  *slot = array;
  // Assign is 0 because the array is new and holds nothing to free.
  const int32_t failure =
      ConvertElements(resolved.Type(), resolved.Value(), target, 0, flags, extra);
  if (failure) {
    // ConvertElements has by now freed what it converted and dropped its lock, so the array can be
    // destroyed; the slot is cleared so that it does not keep a dead pointer.
    SafeArrayDestroy(array);
    *slot = nullptr;
  }
  return failure;
}
