#pragma once

#include "symbols/bisym.h"

// Binds a symbol restored from an image to the class registry, with its
// class library on the current module's search list and restored symbols
// marked as being bound: a class is imported (declared only when the
// registry has no such class) and classified by its name; a variable
// without a parent is bound to the registry constant of its name.
void BindClassKind(BiSymbol* symbol);
