#pragma once
#include "symbols/bisym.h"

// Makes the objects of a program's module-level object variables before a
// run: MDI form variables are constructed first, then each module or
// public Object variable (or array of objects) is bound to the class
// registry when declared only, or gets its objects from its compiled
// initializer (objects declared As New); the member variables of an
// automatic form object are initialized in its instance data. Each runs
// with the variable's module as current scope and context. The
// constructors and initializers run through the engine glue.
void ConstructModuleObjects(BiSymbol* program);
