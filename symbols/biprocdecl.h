#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// Procedures that are not compiled from BASIC text: native procedures bound
// to a run-time service or to a registry function, and their parameters.
// Their signatures are those of the class registry's declaring callbacks.

// Member roles of DeclareProcedure, which matter only with an owner.
enum MemberRole : int32_t {
  kRoleMethod = 0,
  kRolePropertyGetter = 1,
  kRoleConstructor = 2,
  kRoleDestructor = 3,
};

// Declares a native procedure (kind 10, external): without an owner as a
// name of the current scope; with one as its Get or Let accessor (a
// property), constructor, destructor or method (a class); while restored
// symbols are bound, the member the owner already has is taken. The result
// type is a built-in type's, or for 12 and 16 the class of that name
// (Object when there is none). Drawing and printing methods of the form,
// picture, printer and debug classes are marked to compile as their
// statements. Unless the owner is bound to a registry class, the symbol
// keeps the registry function, the calling value and the native entry,
// which gets an object number.
BiSymbol* DeclareProcedure(const char* name, int32_t resultTypeCode, const char* resultTypeName,
                           void* registryFunction, void* nativeEntry, int32_t callingValue,
                           int32_t variadic, int32_t memberRole, BiSymbol* owner);

// Declares a parameter at the end of the procedure's parameter list (while
// restored symbols are bound, takes the one of that exact name instead):
// its type, by-reference, optional and hidden flags, and its default value
// (the parameter's size in bytes, or zeros).
BiSymbol* DeclareParameter(const char* name, int32_t typeCode, const char* typeName,
                           int32_t optional, int32_t hidden, int32_t byReference,
                           int32_t flag3Inverse, const void* defaultValue, BiSymbol* procedure);

// Completes the type of a parameter (or property) declared by type name: a
// user Type's class and size; for an address type, the class of that name,
// or, when the name is that of the parameter's own procedure, the class's
// base (Object when there is no such class).
void ResolveParameterType(BiSymbol* parameter, int32_t typeCode, const char* typeName);

// A method of the class declared for late binding: no result, declared but
// not defined. NULL under Option Type Checking Static.
BiSymbol* DeclareLateBoundMethod(BiSymbol* classSymbol, const char* name);
