#pragma once

#include "foundation/bistringcell.h"
#include "platform/oleauto.h"

// Environ$ and Environ: the value of a variable of the process environment.

// The value of the variable whose name is the text without its leading and
// trailing blanks; the empty String when it is not set. An empty name
// raises 5.
BiString ZbiBuiltIn_Environ_(BiString name);
// A String names a variable as for Environ$; a number is the position of an
// entry of the environment, which the host's routine answers. Empty and
// other types raise 5, Null 94, an Error 13, a position below 1 raises 5.
BiString ZbiBuiltIn_Environ(VARIANT nameOrIndex);
