#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// One entry of a class's base-class list (BiSymbol::bases). The base part
// is reached through an object reference that the instance data holds at
// the entry's offset.
struct BaseClassEntry {
  BiSymbol* baseClass;
  ParseNode* expression;  // the base-class expression, or NULL
  int32_t offset;         // of the base part's reference in the instance data
  BaseClassEntry* last;   // kept in the first entry
  BaseClassEntry* next;
};
