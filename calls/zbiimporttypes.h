#pragma once
#include <cstdint>

#include "symbols/bisym.h"

class ZynType;

// Registry types as the compiler sees them: the type code of the
// interpreter that a registry type maps to, the replacement types made for
// registry types that no type code fits, and the compiler type symbols
// declared for structures, sequences, pointers, fixed strings and classes
// of the registry. Every imported name is kept in one process-wide table,
// so a name maps to one symbol until it is forgotten.
//
// Failures are the user's: a type that cannot be mapped raises error 13
// through RaiseError (a compile error while compiling), a sequence of no
// fixed dimension count -244, a structure that would replace a symbol of
// the program -130. Where RaiseError returns, the answer is 0.

// How a registry type converts to an interpreter value.
enum ZbiConvertibility : int32_t {
  ZbiUnsupported = 0,
  ZbiDirect = 1,
  ZbiNeedsReplacement = 2,
};

// The type code of the registry type. With replacement, a type that needs
// one gets it (a new use reference to the caller, or the one the imported
// name recorded); without, such a type raises 13.
int32_t ZbiCvtToInterpType(ZynType* type, ZynType** replacement);

ZbiConvertibility ZbiTypeConvertibility(ZynType* type);

// A type of the same name that the interpreter can take the place of the
// type with (a new use reference), or none.
ZynType* ZbiMakeCompatibleType(ZynType* type);

// The type code of a type that needs no replacement; declares the compiler
// symbols it needs. replaced marks the symbols as made for a replacement.
int32_t ZbiMapRegistryType(ZynType* type, bool replaced);

// Whether mapping the type declares a compiler type symbol of its name.
bool ZbiNeedsTypeSymbol(ZynType* type);

// The symbol imported under the name (case ignored), or NULL.
BiSymbol* ZbiImportedType(const char* name);
// Removes every imported name equal to the name, case ignored.
void ZbiForgetTypeName(const char* name);
