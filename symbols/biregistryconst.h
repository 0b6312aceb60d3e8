#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// Constants of the class registry as module variables of the program.

// The registry's callback for a constant: the symbol (declared at module
// level when none is given) becomes an external private variable of the
// constant's type. An Object constant holds a counted reference to its
// object in a storage block of its own, an array constant a descriptor over
// the constant's data; any other constant's storage is the registry's value
// itself. Storage gets an object number (the symbol's own when it had one).
// An array of more than 63 dimensions raises error 4.
BiSymbol* DeclareRegistryConstant(const char* name, int32_t typeCode, const char* typeName,
                                  ZuRefObject* registryConstant, void* value, int32_t reserved,
                                  BiSymbol* symbol);

// Frees the storage block of an Object constant's variable, which goes
// with the variable (its number freed too); the reference keeps its use,
// as the registry's object is never released through the program. Any
// other constant's storage is left as it is.
void FreeRegistryObjectStorage(BiSymbol* variable);

// Binds a variable to the registry object constant of its name: its
// storage holds a reference to the object. False when the registry has no
// such constant.
bool BindRegistryObjectConstant(BiSymbol* variable);
