#pragma once
#include <cstdint>

struct BiSymbol;
struct ArrayDescriptor;
class ZynType;

// The direction from the interpreter to the object broker's type registry:
// the registry type that stands for an interpreter TypeCode, the two
// structures made for values no registry type fits, the calling-convention
// words, and the registry types of user Types and arrays. Types come back
// without a new reference unless a function says otherwise.

// "Currency": {lo SignedLong at 0, hi SignedLong at 4}, 8 bytes aligned
// 4, the interpreter's 8-byte Currency. Made once and shared.
ZynType* ZbiCurrencyType();
// "BiString": {pStr at 0, uLen SignedLong at 8}, 16 bytes aligned 8, the
// interpreter's String value. Its text is typed as allocator-owned text
// ("String"), so a value freed through the type goes back to the
// allocator. Made once and shared.
ZynType* ZbiBiStringType();

// The registry type of a TypeCode: Variant "VARIANT", Integer
// "SignedShort", 5 and Long "SignedLong", Single "Float", Double
// "Double", Currency and String the structures above, _CString "String",
// Object "ObjectReference", none "Void", _Address, user Type and array
// "GenericPointer". Any other code raises 51.
ZynType* ZbiCvtFromInterpType(int32_t typeCode);

// The call flags of a target's calling convention (1..6): 1, 2 and 6
// 0x41, 3 the generic dispatcher 0xFFFE, 4 0xFFFF, 5 0x16A. Any other
// word raises 51.
uint16_t ZbiCvtFromInterpCallConv(int32_t convention);
// The convention a registry function's implementation reports: 0x41 and
// 0x8041 1, 0xFFFE 3, 0xFFFF 4, 0x16A 5, anything else 1.
int32_t ZbiCvtToInterpCallConv(uint32_t callFlags);

// The registry structure of a user Type (a symbol that is no Type stands
// for its type symbol): the one the Type symbol holds, else a new one with
// a member per Type member at the offset the compiler gave it. A new
// structure comes with one use reference for the caller; a held one
// gains one too.
ZynType* ZbiMakeStructForRecord(BiSymbol* typeSymbol);

// A registry array type of a dynamic array as its descriptor now stands:
// its bounds over the registry type of its element type (a user Type's
// structure, else the type of the element's TypeCode). Made anew each time,
// with one use reference for the caller.
ZynType* ZbiMakeArrayType(const ArrayDescriptor* descriptor);
