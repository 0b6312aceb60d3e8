#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/biobjectref.h"
#include "symbols/bivalue.h"
#include "symbols/bivalue_parts.h"
#include "values/biarray.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

// A copy that raises part way (error 7 unwinding to the run or the compile)
// must not leave parts shared with the source: each leaf lets go of the
// source's part before it allocates, and a user Type or an array whose
// copy raises zeroes the parts it did not reach, which then own nothing.

namespace {

// Numbers, dates and Empty and Null own nothing; anything else (a BSTR, a
// safe array, an object reference) is copied as a Variant copy does, which
// leaves the Variant Empty when it fails.
void CopyVariantValue(VARIANT* variant) {
  if (variant->vt < VT_BSTR) return;
  const VARIANT source = *variant;
  InitCopyVariant(variant, &source);
}

void CopyStringValue(BiString* string) {
  const BiString source = *string;
  *string = {SharedEmptyText(), 0, 0};
  const uint32_t length = source.length & BiStringLengthMask;
  if (length) *string = CopyString(source.text, length);
}

// Gives the descriptor bounds and data blocks of its own, the data a byte
// copy of the source's; what cannot be had is left out (no bounds, or no
// data) and error 7 raised.
void CopyArrayBlocks(ArrayDescriptor* descriptor) {
  const ArrayBound* bounds = descriptor->bounds;
  const void* data = descriptor->data;
  descriptor->bounds = nullptr;
  descriptor->data = nullptr;
  if (bounds && descriptor->dimensionCount > 0) {
    const uint32_t size = descriptor->dimensionCount * static_cast<uint32_t>(sizeof(ArrayBound));
    descriptor->bounds = static_cast<ArrayBound*>(ZuMalloc(size));
    if (!descriptor->bounds) {
      descriptor->dimensionCount = 0;
      RaiseError(kInsufficientMemory);
      return;
    }
    std::memcpy(descriptor->bounds, bounds, size);
  }
  if (data && AllocArrayData(descriptor)) std::memcpy(descriptor->data, data, descriptor->dataSize);
}

void CopyArrayValue(BiSymbol* array, void* value) {
  BiSymbol* element = array->typeSymbol;
  if (!element) return;
  if (HeldByDescriptor(array)) CopyArrayBlocks(static_cast<ArrayDescriptor*>(value));
  const ElementRange elements = ArrayElements(array, value);
  size_t next = 0;
  try {
    for (; next < elements.count; ++next) CopyValue(element, elements.At(next));
  } catch (...) {
    if (next + 1 < elements.count)
      std::memset(elements.At(next + 1), 0, (elements.count - next - 1) * elements.stride);
    throw;
  }
}

void CopyUserTypeValue(BiSymbol* symbol, void* value) {
  BiSymbol* member = UserTypeMembers(symbol);
  try {
    for (; member; member = member->sibling) CopyValue(member, MemberAddress(value, member));
  } catch (...) {
    for (BiSymbol* rest = member->sibling; rest; rest = rest->sibling) {
      const TypeLayout slot = StorageLayout(rest);
      if (slot.size > 0) std::memset(MemberAddress(value, rest), 0, static_cast<size_t>(slot.size));
    }
    throw;
  }
}

}  // namespace

void CopyValue(BiSymbol* symbol, void* value) {
  if (!value) return;
  switch (symbol->typeCode) {
    case kTypeVariant:
      CopyVariantValue(static_cast<VARIANT*>(value));
      break;
    case kTypeString:
      if (!IsFixedLengthString(symbol)) CopyStringValue(static_cast<BiString*>(value));
      break;
    case kTypeUserType:
      CopyUserTypeValue(symbol, value);
      break;
    case kTypeObject:
      if (auto* object = *static_cast<ObjectRef**>(value)) ObjectRefAddUse(object);
      break;
    case kTypeArray:
      CopyArrayValue(symbol, value);
      break;
    default:
      break;
  }
}
