#pragma once
#include "symbols/bisym.h"

// Values of declared variables in the storage the symbol tables give them
// (module blocks, frame slots, instance data): clearing them in place and
// making a byte copy own its parts. Each works by the declared type of the
// symbol: a Variant, a String (a BiString, or the bytes of a fixed-length
// string), a user Type (its members at their offsets), an Object (a slot
// holding an ObjectRef), an array (its elements in place, or an
// ArrayDescriptor), or a plain value of `size` bytes.

// Clears one value in place. A Variant ends Empty, a String empty (the
// shared empty text, never NULL), a fixed-length string zeroed; an object
// reference loses the use the value holds, released through the
// interpreter when that was its last use; a user Type's members are
// cleared in turn; an array's elements are cleared and a dynamic array's
// data and bounds freed, its descriptor zeroed. Nothing happens for a NULL
// address or a symbol that is neither defined nor a type or Type member.
// The context symbol is the variable that holds the value.
void ClearValue(BiSymbol* symbol, void* value, BiSymbol* context);

// After a byte copy of a value, makes the copy own its parts: Strings and
// Variants deep-copied, object references given one more use, the data and
// bounds blocks of a descriptor array duplicated before its elements are.
// A copied String is no temporary. When memory runs out (error 7) the part
// that could not be copied is left empty, never shared.
void CopyValue(BiSymbol* symbol, void* value);

// Clears the values of a procedure's frame that end with it: every local
// other than "Me" and every parameter passed by value, at its offset in the
// frame data. Descriptor arrays among them have their data freed whether
// dynamic or not.
void ClearFrameLocals(BiSymbol* procedure, void* frame);
