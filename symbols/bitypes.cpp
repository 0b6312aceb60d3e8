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
  if (layout.size == 0) InternalError(kUnsupportedDataType, std::to_string(typeCode).c_str());
  return layout.size;
}

BiSymbol* BuiltinTypeSymbol(int32_t typeCode) {
  BiSymbol* symbol = PredefinedTypeSymbol(typeCode == kTypeNone ? kTypeCString : typeCode);
  if (!symbol) RaiseError(kTypeMismatch);
  return symbol;
}

int32_t TypeAlignment(const BiSymbol* symbol) {
  switch (symbol->typeCode) {
    case kTypeVariant:
    case kTypeInteger:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency:
    case kTypeAddress:
    case kTypeCString:
      return BuiltinTypeLayout(symbol->typeCode).alignment;
    case kTypeString:
      return symbol->flags & kFlagFixedString ? 1 : BuiltinTypeLayout(kTypeString).alignment;
    case kTypeUserType: {
      const BiSymbol* type = symbol->kind == kSymbolType ? symbol : symbol->typeSymbol;
      if (!type) UnknownTypeCode(__LINE__);
      return static_cast<int32_t>(type->kindWords.type.alignment);
    }
    case kTypeObject:
      // A class's own record, or a reference to one.
      if (symbol->kind == kSymbolType) return static_cast<int32_t>(symbol->kindWords.type.alignment);
      return kPointerLayout.alignment;
    case kTypeArray: {
      const BiSymbol* element = symbol->typeSymbol;
      while (element && element->typeCode == kTypeArray) element = element->typeSymbol;
      if (!element) UnknownTypeCode(__LINE__);
      // Object elements are references, whatever their class's own record.
      if (element->typeCode == kTypeObject) return kPointerLayout.alignment;
      return TypeAlignment(element);
    }
    default:
      UnknownTypeCode(__LINE__);
  }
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
  const int64_t size = AlignUp(offset, alignment);
  if (size > INT32_MAX) return false;
  *record = {static_cast<int32_t>(size), alignment};
  return true;
}
