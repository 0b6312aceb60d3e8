#pragma once
#include <cstdint>

// The BASIC parser: an LALR(1) automaton over the scanner's tokens whose
// actions call the expression, statement and declaration builders as each
// statement is recognised. One parse at a time per process.

// Parses the input the compile entry connected to the scanner: a module or
// a text compiled into a scope, or, when it starts with the "@" marker,
// one debugger statement. Returns 0 when the input was accepted and 1 when
// the parse stopped at a syntax error or a stack overflow. A compile error
// raised by an action propagates (the compile entry catches it).
int ParseSource();

// Clears the parse-context flags the parser sets (the object-statement,
// ReDim, class-header and Type-definition flags apart, which the compile
// entries clear themselves) and the scanner's after-dot flag. The compile
// entries call it after an abandoned parse.
void ResetParseContext();

// The pending lists are freed by FreePendingTypeMembers (biclassdef.h),
// FreePendingVariables and FreePendingBounds (biparse.h).

// The result type the debugger-statement entry expects (0 for none): the
// compile entry sets it before the parse; the end of the "@" form replaces
// it with the type of the compiled expression (0 when it yields none).
inline int32_t ExpectedResultType = 0;
