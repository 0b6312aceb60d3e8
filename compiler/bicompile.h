#pragma once
#include <cstdint>

struct BiSymbol;

// The compile entries: one source file, one text in memory, or one debugger
// statement compiled into the current scope (the module the caller made
// current) or, given a procedure as scope, into that procedure's scope.
// The first compile error is reported through the error hook and abandons
// the compile; everything half built is freed then, so the next compile
// starts clean. One compile at a time per process.

// Results.
inline constexpr int32_t kCompileDone = 0;
inline constexpr int32_t kCompileFailed = 1;
inline constexpr int32_t kCompileNoSource = 2;  // the file cannot be opened

// cOutput asks for C text as output, which this system does not write: the
// flag is accepted, a text compile says it is not implemented, and the
// compile goes on.
int32_t CompileFile(BiSymbol* scope, const char* path, bool cOutput);
// The text is scanned in place (pushed-back characters are written into
// it), so the caller passes its own copy, ending in a newline. A null or
// empty text compiles to nothing and succeeds.
int32_t CompileString(BiSymbol* scope, char* text, bool cOutput);
// A debugger statement: the text starts with the "@" marker, which the
// caller has told the scanner to expect. *type is read as the result type
// expected (Object or _Address make the operand an object reference) and,
// on success, written with the type of the compiled expression, 19 when it
// yields no value.
int32_t CompileExpression(BiSymbol* scope, char* text, bool cOutput, int32_t* type);

// Fills the compiler's entries of the engine-services table (error
// positions, constant folding, initializers, unique names, freeing a kept
// parse tree) and the scanner's declaration actions. Engine start-up calls
// it once.
void InstallCompilerServices();
