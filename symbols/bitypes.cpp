/*
 * Works out the size and alignment of values from BuiltinTypeLayout and the type symbols, and lays
 * out user Types with them. FindAlignment does the walk over the type; TypeAlignment turns its
 * failure into an internal error, HasStorageLayout into a plain false. LayoutTypeMembers takes
 * each member's slot from StorageLayout, so a nested Type needs its own size and alignment before
 * the Type around it is laid out.
 */
#include "symbols/bitypes.h"

#include <algorithm>
#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/bipredef.h"

namespace {

[[noreturn]] void UnknownTypeCode(int32_t line) { InternalError(-1, line, "bitypes"); }

}  // namespace

int32_t TypeSize(int32_t typeCode) {
  if (typeCode == kTypeNone) return 0;
  const TypeLayout layout = BuiltinTypeLayout(typeCode);
  // No built-in type has size 0, so a zero size can only be the table's answer for a code it does
  // not list.
  if (layout.size == 0) InternalError(kUnsupportedDataType, std::to_string(typeCode).c_str());
  return layout.size;
}

BiSymbol* BuiltinTypeSymbol(int32_t typeCode) {
  BiSymbol* symbol = PredefinedTypeSymbol(typeCode == kTypeNone ? kTypeCString : typeCode);
  if (!symbol) RaiseError(kTypeMismatch);
  return symbol;
}

namespace {

// The alignment of the symbol's storage, or false for a type code that has
// no storage (or a user type or array that lost its type).
bool FindAlignment(const BiSymbol* symbol, int32_t* alignment) {
  switch (symbol->typeCode) {
    case kTypeVariant:
    case kTypeInteger:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency:
    case kTypeAddress:
    case kTypeCString:
      *alignment = BuiltinTypeLayout(symbol->typeCode).alignment;
      return true;
    case kTypeString:
      *alignment = symbol->flags & kFlagFixedString ? 1 : BuiltinTypeLayout(kTypeString).alignment;
      return true;
    case kTypeUserType: {
      const BiSymbol* type = symbol->kind == kSymbolType ? symbol : symbol->typeSymbol;
      if (!type) return false;
      *alignment = static_cast<int32_t>(type->kindWords.type.alignment);
      return true;
    }
    case kTypeObject:
      // A class's own record, or a reference to one.
      *alignment = symbol->kind == kSymbolType ? static_cast<int32_t>(symbol->kindWords.type.alignment)
                                               : kPointerLayout.alignment;
      return true;
    case kTypeArray: {
      const BiSymbol* element = symbol->typeSymbol;
      while (element && element->typeCode == kTypeArray) element = element->typeSymbol;
      if (!element) return false;
      // Object elements are references, whatever their class's own record.
      if (element->typeCode == kTypeObject) {
        *alignment = kPointerLayout.alignment;
        return true;
      }
      // The element is neither an array nor an Object here, so this recursion goes one level deep
      // at most.
      return FindAlignment(element, alignment);
    }
    default:
      return false;
  }
}

}  // namespace

int32_t TypeAlignment(const BiSymbol* symbol) {
  int32_t alignment = 0;
  if (!FindAlignment(symbol, &alignment)) UnknownTypeCode(__LINE__);
  return alignment;
}

bool HasStorageLayout(const BiSymbol* symbol) {
  int32_t alignment = 0;
  // The descriptor test comes first because such an array has a layout even when its element type
  // is lost, where FindAlignment gives false.
  return HeldByDescriptor(symbol) || FindAlignment(symbol, &alignment);
}

bool HeldByDescriptor(const BiSymbol* symbol) {
  return (symbol->flags & kFlagDynamicArray) ||
         (symbol->typeCode == kTypeArray && !(symbol->flags & kFlagArrayInPlace));
}

TypeLayout StorageLayout(const BiSymbol* symbol) {
  if (HeldByDescriptor(symbol)) return kArrayDescriptorLayout;
  return {symbol->size, TypeAlignment(symbol)};
}

bool LayoutTypeMembers(BiSymbol* firstMember, TypeLayout* record) {
  // Integer, Double, Long land at offsets 0, 8 and 16; the end, 20, is rounded up to a record size
  // of 24 with alignment 8. The 64-bit offset lets the sums pass INT32_MAX without overflowing
  // before they are tested.
  int64_t offset = 0;
  int32_t alignment = 0;
  for (BiSymbol* member = firstMember; member; member = member->sibling) {
    const TypeLayout slot = StorageLayout(member);
    if (slot.size <= 0) return false;
    offset = AlignUp(offset, slot.alignment);
    if (offset + slot.size > INT32_MAX) return false;
    member->kindWords.typeMember.offset = offset;
    alignment = std::max(alignment, slot.alignment);
    offset += slot.size;
  }
  // Padding the end keeps the next record of an array aligned, and can itself push the size past
  // the limit. Without members the result is {0, 0}.
  const int64_t size = AlignUp(offset, alignment);
  if (size > INT32_MAX) return false;
  *record = {static_cast<int32_t>(size), alignment};
  return true;
}
