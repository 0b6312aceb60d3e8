#pragma once

#include "compiler/bitree.h"

// The optimizer: rewrites simple assignments of a finished statement list
// into the shorter instructions the code generator knows, before the list
// is generated.

// For each assignment to a plain variable that is not passed by reference:
// a constant value becomes a constant assignment (kind 137) carrying the
// constant itself; the variable plus or minus the constant 1 or -1 becomes
// an increment (390) or decrement (412). In every statement, any other
// Integer or Long addition or subtraction of a constant becomes an
// add-immediate (377) or subtract-immediate (405). Returns the first
// statement.
ParseNode* OptimizeStatements(ParseNode* first);
