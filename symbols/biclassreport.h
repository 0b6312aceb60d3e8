#pragma once

#include "symbols/bisym.h"

// Members of a class brought back into the table of other names and
// announced to the host, as when a class defined before is defined again.

// Links the symbol into the table of other names in level order (taking it
// out of its chain first) and hands it to the declaration hook unless it
// is a local, a frame local other than a routine, or a class member
// variable (these too while restored symbols are bound). While restored
// symbols are bound, a symbol whose name already answers is left as it is.
void LinkAndReport(BiSymbol* symbol);

// Links every member of the class again: member variables, properties,
// methods, events, constructor and destructor. They are announced as
// LinkAndReport does only when the class is its module's own class (a
// class module); the members of a class defined inside a module are no
// declarations of the module.
void ReportClassMembers(BiSymbol* classSymbol);
