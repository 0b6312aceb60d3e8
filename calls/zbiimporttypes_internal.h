#pragma once
#include "symbols/bisym.h"

class ZynType;

// Enters the symbol in the table of imported names under its name.
void ZbiRememberImportedType(BiSymbol* symbol);

// A compiler type symbol of the current program for an imported registry
// type: external, holding the registry type, marked when it stands for a
// replacement, in the types table and the table of imported names.
BiSymbol* ZbiNewImportedType(const char* name, int32_t typeCode, int32_t size, int32_t alignment,
                             ZynType* registryType, bool replaced);

// The interpreter's own values as the registry describes them: the
// structures "Currency" {lo at 0, hi at 4} of 8 bytes and "BiString"
// {pStr at 0, uLen at 8} of 16 bytes answer Currency and String; any other
// type 0.
int32_t ZbiInterpreterStructureCode(ZynType* type);
