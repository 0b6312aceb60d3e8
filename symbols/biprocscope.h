#pragma once

#include "symbols/bisym.h"

// The procedure scope in the table of other names. While a procedure is
// compiled its parameters and locals are there at level 4; when it closes
// they leave, except Static locals, which stay visible at module level
// under the name "_<procedure>_<local>" and keep their own name in kind
// word 3. Reopening swaps the names back.

// When the current scope is a procedure, brings its parameters and locals
// back into the table and reports them to the declaration hook as the
// declarations of a module would be.
void ReopenProcedureScope();

// Takes every name of level 4 out of the table of other names: external
// native procedures and routines declared but not defined move to program
// level, Statics to module level under their module-level name, and every
// other symbol leaves with flag bit 1 cleared.
void CloseProcedureScope(BiSymbol* procedure);
