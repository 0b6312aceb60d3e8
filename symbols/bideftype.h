#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// The default type of an undeclared name: the current module's Def-type
// table holds a type code (or 0) for each letter A to Z.

// The built-in type symbol of the Def-type entry of the name's first
// letter (case ignored); Variant for an empty entry, a name that does not
// begin with a letter, or no current module.
BiSymbol* DefaultTypeForName(const char* name);

// Records a DefInt, DefLng, DefSng, DefDbl, DefCur, DefStr or DefVar
// statement at (line, column) for the letters first to last (either order)
// in the current module. A symbol or type of the module declared before
// that position is compile error -280. In the preload pass an empty entry
// takes the code; otherwise the pass has recorded it already. An entry
// that holds another code is -264, and the other letters go on. Returns the
// mask of the letters covered (bit 0 for A); 0, changing nothing, when
// either end is not a letter.
uint32_t SetDefTypeRange(char first, char last, int32_t typeCode, int32_t line, int32_t column);
