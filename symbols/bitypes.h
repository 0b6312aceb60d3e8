#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"
#include "platform/oleauto.h"
#include "symbols/bisym.h"
#include "values/biarray.h"

// The one table of value sizes and alignments. Every size, offset and frame
// layout of the system is computed from it. Alignment is natural up to 8 in
// frames, module storage, user Types and classes alike, so a Type has the
// layout a C compiler gives a struct of the same members. Integers keep
// their sizes; pointer-bearing values (addresses, object references, String
// cells, Variants, array descriptors) are 8-byte aligned.

struct TypeLayout {
  int32_t size;
  int32_t alignment;
};

constexpr bool operator==(TypeLayout a, TypeLayout b) {
  return a.size == b.size && a.alignment == b.alignment;
}

// A by-reference slot, a base-class part's reference, an object reference,
// an address and a _CString pointer.
inline constexpr TypeLayout kPointerLayout{sizeof(void*), alignof(void*)};
// The slot of an array that is not stored in place.
inline constexpr TypeLayout kArrayDescriptorLayout{sizeof(ArrayDescriptor),
                                                   alignof(ArrayDescriptor)};

// The layout of one value of a built-in type code (1, 4, 6, 7, 8, 9, 12,
// 13, 15, 17); {0, 0} for any other code.
constexpr TypeLayout BuiltinTypeLayout(int32_t typeCode) {
  switch (typeCode) {
    case kTypeVariant: return {sizeof(VARIANT), alignof(VARIANT)};
    case kTypeInteger: return {sizeof(int16_t), alignof(int16_t)};
    case kTypeLong: return {sizeof(int32_t), alignof(int32_t)};
    case kTypeSingle: return {sizeof(float), alignof(float)};
    case kTypeDouble: return {sizeof(double), alignof(double)};
    case kTypeCurrency: return {sizeof(int64_t), alignof(int64_t)};
    case kTypeAddress:
    case kTypeCString:
    case kTypeObject: return kPointerLayout;
    case kTypeString: return {sizeof(BiString), alignof(BiString)};
    default: return {0, 0};
  }
}

// Rounds an offset up to a multiple of the alignment; an alignment below 1
// (an empty record's) counts as 1.
constexpr int64_t AlignUp(int64_t offset, int32_t alignment) {
  if (alignment < 1) return offset;
  return (offset + alignment - 1) / alignment * alignment;
}

// The size of a built-in type (15 that of _CString), 0 for 19 (none). Any
// other code is internal error -5, naming the code.
int32_t TypeSize(int32_t typeCode);

// The built-in type symbol of 1, 4, 6, 7, 8, 9, 12, 13, 15 and 17; 19 gives
// that of _CString, like 15. Any other code raises error 13 and gives NULL.
BiSymbol* BuiltinTypeSymbol(int32_t typeCode);

// The alignment of a value of the symbol's type: that of the built-in type;
// 1 for a fixed-length string; a user Type's or class's own alignment (kind
// word 1) for the type symbol itself, and through `typeSymbol` for a user
// Type value; an object reference's for any other Object value; the element
// type's for an array (arrays of arrays followed down). Any other code is
// internal error -1.
int32_t TypeAlignment(const BiSymbol* symbol);

// An array variable or member that is held through an ArrayDescriptor: a
// dynamic array, or an array whose elements are not stored in place.
bool HeldByDescriptor(const BiSymbol* symbol);

// The storage a variable or member takes in a frame, a module block or an
// instance record: an array descriptor for an array held by one, else its
// `size` at the alignment of its type.
TypeLayout StorageLayout(const BiSymbol* symbol);
// Whether StorageLayout knows the symbol's storage: false for a type code
// that has none, which only a damaged image can give a variable.
bool HasStorageLayout(const BiSymbol* symbol);

// Lays the members of a user Type (a `sibling` chain of kind-9 symbols) out
// in order as a C compiler lays out a struct of the same members: each
// member's offset (kind word 1) is rounded up to its alignment, and the
// record size to the largest member alignment. False when a member has no
// size or the record does not fit in 31 bits (the caller reports -145);
// the members before it keep their offsets.
bool LayoutTypeMembers(BiSymbol* firstMember, TypeLayout* record);
