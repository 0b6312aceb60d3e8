#pragma once

#include "symbols/bisym.h"

// Type names met where a type is expected.

// A registry class of that name; else a module variable, then a program
// variable of that name (a control that serves as a type); else, unless
// Option Type Checking Static is on, a class found or, with create, made
// and imported. NULL when nothing answers.
BiSymbol* ResolveTypeName(const char* name, bool create);

// As ResolveTypeName; a symbol whose type is the plain Object type gets the
// class "Control" as its type instead.
BiSymbol* ResolveTypeNameOrControl(const char* name, bool create);
