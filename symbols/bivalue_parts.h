#pragma once
#include <cstddef>

#include "symbols/bisym.h"
#include "symbols/bitypes.h"
#include "values/biarray.h"

// How a value of a declared type is made of parts: the members of a user
// Type and the elements of an array. Shared by the walks over values.

// A String value of fixed length (the bytes themselves, no BiString):
// flagged on the variable or member, or on its type symbol.
inline bool IsFixedLengthString(const BiSymbol* symbol) {
  return (symbol->flags & kFlagFixedString) ||
         (symbol->typeSymbol && (symbol->typeSymbol->flags & kFlagFixedString));
}

// The members of a user Type value: a type symbol's own list, else that of
// the declared type.
inline BiSymbol* UserTypeMembers(const BiSymbol* symbol) {
  const BiSymbol* type = symbol->kind == kSymbolType ? symbol : symbol->typeSymbol;
  return type ? type->kindWords.type.typeMembers : nullptr;
}

// An array whose elements are object references.
inline bool IsObjectArray(const BiSymbol* symbol) {
  return symbol->typeCode == kTypeArray && symbol->typeSymbol &&
         symbol->typeSymbol->typeCode == kTypeObject;
}

inline void* MemberAddress(void* value, const BiSymbol* member) {
  return static_cast<char*>(value) + member->kindWords.typeMember.offset;
}

// The elements of an array value that holds data: those stored in place
// (size / element size of them), or those of its descriptor's data block.
// Empty for an array without an element type or data.
struct ElementRange {
  char* first;
  size_t count;
  size_t stride;

  char* At(size_t index) const { return first + index * stride; }
};

inline ElementRange ArrayElements(const BiSymbol* array, void* value) {
  const BiSymbol* element = array->typeSymbol;
  if (!element) return {nullptr, 0, 0};
  if (!HeldByDescriptor(array)) {
    if (element->size <= 0 || array->size <= 0) return {nullptr, 0, 0};
    const auto stride = static_cast<size_t>(element->size);
    return {static_cast<char*>(value), static_cast<size_t>(array->size) / stride, stride};
  }
  const auto* descriptor = static_cast<const ArrayDescriptor*>(value);
  if (!descriptor->data || descriptor->elementSize == 0) return {nullptr, 0, 0};
  return {static_cast<char*>(descriptor->data), descriptor->dataSize / descriptor->elementSize,
          descriptor->elementSize};
}
