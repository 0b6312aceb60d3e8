#pragma once

#include "symbols/bisym.h"

// Names of a module seen from its code: its variables, its implicit
// object, and the procedures that handle events of its objects.

// The module variable of that name and owner (case ignored) of the module,
// the current module when NULL; a class module's member variables count as
// its variables. A name not found that does not begin with "[" is looked
// for again in brackets ("Sheet 1" finds "[Sheet 1]").
BiSymbol* FindModuleVariable(const char* name, ZuRefObject* owner, BiSymbol* module);

// The "Me" visible from the current scope when it is the program's own.
BiSymbol* FindOwnMe();

// The implicit object of the code being compiled: the program's own "Me"
// when its class is form-like, else the current module's form variable;
// NULL without a current module.
BiSymbol* FindMe();

// Makes a procedure public in a standard module and private in a class
// module. In a class module, a name "<object>_<event>" whose object (a
// variable of the module, or the module's form variable for a procedure
// with form class flags) has a class with an event of that name binds the
// procedure as that event's handler: the names go to its kind words 7 and
// 8 and it gets flag bit 11. The name itself is left as it is.
void BindEventHandlerName(BiSymbol* procedure);
