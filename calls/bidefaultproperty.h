#pragma once

#include "platform/oleauto.h"
#include "values/bivaluecell.h"

struct BiSymbol;
struct ObjectRef;

// Default properties of BASIC class objects: the value an object stands
// for, and the target of an assignment to the object itself.

// The Let accessor that an assignment to the object in the cell reaches:
// while the object's class has a default property, the cell moves to the
// part of the object that declares it; a Let accessor with one value
// parameter is the target; a Get accessor that returns an object is read
// (the cell then holds that object) and its default property is searched
// in turn. NULL when the chain ends without such a Let accessor.
BiSymbol* DefaultAssignmentTarget(ValueCell* cell);

// The value of the object's default property, read through its Get
// accessor (an object it returns stands for its own default value), as a
// Variant in *out. Errors: 91 for an empty reference, 390 when the class
// has no default property with a Get accessor.
void DefaultPropertyValue(VARIANT* out, ObjectRef* ref);
