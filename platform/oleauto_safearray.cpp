/*
 * Builds, resizes, copies and destroys safe arrays, each a descriptor of variable length pointing
 * to a separate data block. The descriptor comes first, then its element size and bounds are
 * filled in, and only then can the data be sized and allocated. CountElements derives the element
 * count from the bounds for every operation that sizes or walks the data. Arrays of VARIANTs
 * recurse: VariantClear and VariantCopy come back here for arrays held in the elements.
 */
#include <cstdlib>
#include <cstring>

#include "platform/oleauto.h"

namespace {

// Memory under one of these bits is never given to free or realloc here.
constexpr uint16_t kCallerOwnedMemory = FADF_AUTO | FADF_STATIC | FADF_EMBEDDED;
constexpr size_t kMaxDataBytes = 0x7FFFFFFF;

// The descriptor's bounds; the array holds cDims of them.
SAFEARRAYBOUND* Bounds(SAFEARRAY* array) { return array->rgsabound; }

size_t DescriptorSize(uint32_t dimensionCount) {
  // The bounds are counted from their offset because SAFEARRAY already declares one of them. With
  // 8-byte pointers, three dimensions take 24 + 3 * 8 = 48 bytes.
  return offsetof(SAFEARRAY, rgsabound) + size_t{dimensionCount} * sizeof(SAFEARRAYBOUND);
}

// The element count of all dimensions; false when the data would pass
// kMaxDataBytes.
bool CountElements(SAFEARRAY* array, size_t* count) {
  size_t total = 1;
  for (uint32_t i = 0; i < array->cDims; ++i) {
    size_t extent = Bounds(array)[i].cElements;
    // Dividing first keeps the product from overflowing. With total 65536 and extent 32768 the
    // quotient is 65535, so the array is refused. A zero extent skips the division and makes the
    // total 0.
    if (extent != 0 && total > kMaxDataBytes / extent) return false;
    total *= extent;
  }
  if (array->cbElements != 0 && total > kMaxDataBytes / array->cbElements) return false;
  *count = total;
  return true;
}

// Releases the elements that the feature bits name.
void ReleaseElements(SAFEARRAY* array, size_t count) {
  if (!array->pvData) return;
  if (array->fFeatures & FADF_BSTR) {
    BSTR* elements = static_cast<BSTR*>(array->pvData);
    for (size_t i = 0; i < count; ++i) {
      SysFreeString(elements[i]);
      // Caller-owned data outlives the destroy, so a pointer left here could be freed a second
      // time.
      elements[i] = nullptr;
    }
  } else if (array->fFeatures & FADF_VARIANT) {
    VARIANT* elements = static_cast<VARIANT*>(array->pvData);
    for (size_t i = 0; i < count; ++i) VariantClear(&elements[i]);
  }
}

// Copies the elements of a BSTR or VARIANT array into the zeroed data of
// copy; plain data is copied by the caller.
HRESULT CopyElements(SAFEARRAY* source, SAFEARRAY* copy, size_t count) {
  if (source->fFeatures & FADF_BSTR) {
    BSTR* from = static_cast<BSTR*>(source->pvData);
    BSTR* to = static_cast<BSTR*>(copy->pvData);
    for (size_t i = 0; i < count; ++i) {
      // A NULL element stays NULL in the zeroed copy. On failure the elements not yet reached are
      // still NULL, so the caller can destroy the partial copy.
      if (from[i] && !(to[i] = SysAllocStringLen(from[i], SysStringLen(from[i]))))
        return E_OUTOFMEMORY;
    }
  } else {
    VARIANT* from = static_cast<VARIANT*>(source->pvData);
    VARIANT* to = static_cast<VARIANT*>(copy->pvData);
    for (size_t i = 0; i < count; ++i) {
      HRESULT result = VariantCopy(&to[i], &from[i]);
      if (result != S_OK) return result;
    }
  }
  return S_OK;
}

}  // namespace

HRESULT SafeArrayAllocDescriptor(uint32_t dimensionCount, SAFEARRAY** array) {
  // cDims has 16 bits, hence the upper limit.
  if (!array || dimensionCount == 0 || dimensionCount > 0xFFFF) return E_INVALIDARG;
  *array = static_cast<SAFEARRAY*>(std::calloc(1, DescriptorSize(dimensionCount)));
  if (!*array) return E_OUTOFMEMORY;
  (*array)->cDims = static_cast<uint16_t>(dimensionCount);
  return S_OK;
}

HRESULT SafeArrayAllocData(SAFEARRAY* array) {
  // Data already present would be lost if the pointer were overwritten.
  if (!array || array->pvData) return E_INVALIDARG;
  size_t count;
  if (!CountElements(array, &count)) return E_OUTOFMEMORY;
  size_t bytes = count * array->cbElements;
  // calloc may return NULL for zero bytes, which would look like lack of memory, so an empty array
  // still gets one byte.
  array->pvData = std::calloc(bytes ? bytes : 1, 1);
  return array->pvData ? S_OK : E_OUTOFMEMORY;
}

HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* array) {
  if (!array) return S_OK;
  if (array->cLocks) return DISP_E_ARRAYISLOCKED;
  if (!(array->fFeatures & kCallerOwnedMemory)) std::free(array);
  return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  // Tested before any element is released, so a locked array stays whole.
  if (array->cLocks) return DISP_E_ARRAYISLOCKED;
  size_t count;
  if (CountElements(array, &count)) ReleaseElements(array, count);
  if (!(array->fFeatures & kCallerOwnedMemory)) {
    std::free(array->pvData);
    array->pvData = nullptr;
  }
  return SafeArrayDestroyDescriptor(array);
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  // The count stops at 65535 although the field is wider.
  if (array->cLocks == 0xFFFF) return E_UNEXPECTED;
  ++array->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  if (array->cLocks == 0) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (array->cLocks) return DISP_E_ARRAYISLOCKED;
  if (array->fFeatures & (FADF_FIXEDSIZE | kCallerOwnedMemory)) return E_INVALIDARG;
  size_t oldCount;
  if (!CountElements(array, &oldCount)) return E_INVALIDARG;

  // CountElements reads the bounds from the descriptor, so the new bound goes in before the size
  // is checked, and both failure paths put this one back.
  SAFEARRAYBOUND previous = Bounds(array)[0];
  Bounds(array)[0] = *bound;
  size_t newCount;
  if (!CountElements(array, &newCount)) {
    Bounds(array)[0] = previous;
    return E_OUTOFMEMORY;
  }
  size_t oldBytes = oldCount * array->cbElements;
  size_t newBytes = newCount * array->cbElements;
  // A failed realloc leaves the old block valid and still in pvData. The minimum of one byte
  // avoids a zero-size realloc, which may free the block and return NULL.
  void* data = std::realloc(array->pvData, newBytes ? newBytes : 1);
  if (!data) {
    Bounds(array)[0] = previous;
    return E_OUTOFMEMORY;
  }
  // Growing 4-byte elements from 10 to 15 clears bytes 40 to 59.
  if (newBytes > oldBytes) std::memset(static_cast<char*>(data) + oldBytes, 0, newBytes - oldBytes);
  array->pvData = data;
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy) {
  if (!source || !copy) return E_INVALIDARG;
  *copy = nullptr;
  size_t count;
  if (!CountElements(source, &count)) return E_OUTOFMEMORY;
  SAFEARRAY* result;
  HRESULT status = SafeArrayAllocDescriptor(source->cDims, &result);
  if (status != S_OK) return status;
  // Bounds and element size must be in place before SafeArrayAllocData, which computes the size
  // from them.
  std::memcpy(Bounds(result), Bounds(source), source->cDims * sizeof(SAFEARRAYBOUND));
  result->cbElements = source->cbElements;
  // The copy's memory comes from the heap whatever the source used, so it must be freed on
  // destroy.
  result->fFeatures = source->fFeatures & ~kCallerOwnedMemory;
  status = SafeArrayAllocData(result);
  if (status == S_OK && source->pvData) {
    if (source->fFeatures & (FADF_BSTR | FADF_VARIANT))
      status = CopyElements(source, result, count);
    else
      std::memcpy(result->pvData, source->pvData, count * source->cbElements);
  }
  if (status != S_OK) {
    // The copied feature bits let this release the elements duplicated so far.
    SafeArrayDestroy(result);
    return status;
  }
  *copy = result;
  return S_OK;
}
