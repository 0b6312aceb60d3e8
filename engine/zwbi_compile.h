#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// The compile entries run inside a scope: a module compiles as itself; any
// other symbol compiles inside its module, as the inner scope the compiler
// is handed. The previous scope is put back. The results are those of the
// compile entries: 0 compiled, 1 compile errors (reported through the error
// hook), 2 the source cannot be opened.

// A text; a line feed is added when it has two or more characters and does
// not end with one.
int32_t CompileTextInScope(BiSymbol* symbol, const char* text);
// A debugger expression or statement; the expected type (an interpreter
// type code, 0 for none) becomes the type of what was compiled.
int32_t CompileExpressionInScope(BiSymbol* symbol, const char* text, int32_t* expectedType);
int32_t CompileFileInScope(BiSymbol* symbol, const char* path);
