#pragma once

#include "values/bivaluecell.h"

struct BiSymbol;
struct ObjectRef;

// The parts of an object that its base classes contribute: each base part
// is an object of its own, reached through the reference that the
// instance data holds at the base's slot.

// The class itself when it is a registry class, else the first class of
// its base-class list that is one; NULL when there is none.
BiSymbol* FindRegistryClass(BiSymbol* classSymbol);

// The reference of the object's part of the wanted class: the reference
// itself for its own class; else the base part found through the
// base-class lists (stopping at a registry class, whose part the instance
// does not hold). NULL when the object has no such part.
ObjectRef* BasePartReference(ObjectRef* ref, BiSymbol* wanted);

// Moves the object in the cell to its part of the class, the use the cell
// held going with it; raises 420 when the object has no such part.
void MoveToPart(ValueCell* cell, BiSymbol* classSymbol);

// A BASIC class instance handed to a registry procedure: the cell's
// reference is replaced by that of its part of the first base class that
// has a registry counterpart (uses moved from the old to the new).
// Nothing changes for another object or one without such a base.
void ReplaceByRegistryBasePart(ValueCell* cell);
