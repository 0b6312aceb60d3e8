#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// What happens when a declared variable receives its storage class: the
// checks against an earlier definition, then its storage: a frame slot for
// a local, a place in the instance record for a class member, a zeroed
// module block (an ArrayDescriptor for an array) with an object number for
// a module variable or a Static local.
//
// Messages: -215 for a variable defined twice (or a module-level name made
// Public), -271 for a module-level Dim of a public name, 10 for a local
// whose name the procedure already uses, -256 for a local array under
// Option Compatibility Strict, -279 for storage that cannot be allocated.
// Outside a compile the declaration goes on after each of them.
void SetStorageClass(int32_t storageClass, BiSymbol* symbol);

// Gives a public variable that only a pre-declaration made known its
// module storage and object number now, so that code compiled before its
// declaration reaches it; the declaration gives it a new block under that
// number.
void DeclareForwardPublicStorage(BiSymbol* symbol);

// Makes the symbol the implicit "Me" of the procedure that is the current
// scope: a frame local in the procedure's reserved result slot.
void DeclareMeVariable(BiSymbol* symbol);
