#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// What a name met by the scanner stands for, with the dependencies that
// using it records.

// The scanner's classification of an identifier (NULL with skip):
// - in a type context (typeContext without namespaceAllowed): the keyword
//   New, a type or a form variable that answers by the name, else a type
//   found or made for it (registry type, registry class, module or program
//   variable, new class unless Option Type Checking Static is on); the
//   type is recorded as used by the current scope, or while a class header
//   is read, by the class it declares;
// - otherwise, with dependencies recorded (not notInProcedure), the name
//   that answers: a local; in a class procedure a member of its class (with
//   bases and default members; events excepted), reached through the object
//   that goes to object; in a form module a member of the form's class
//   unless a predefined name answers; any other visible name; a procedure
//   (unless notInProcedure while no call is expected); with
//   namespaceAllowed, a namespace of the class registry.
BiSymbol* ResolveIdentifier(const char* name, ZuRefObject* owner, int32_t suffixType, bool skip,
                            bool noMembers, bool notInProcedure, bool typeContext,
                            bool namespaceAllowed, BiSymbol** object);

// Records that the procedure being compiled (if any) uses the symbol, as
// naming it in the procedure's code does: a public variable of a later
// module, known so far from its pre-declaration, then takes its storage
// before the procedure's code reaches it by number.
void RecordUseInProcedure(BiSymbol* symbol);

// The symbol a call of the name invokes: a program-wide procedure or the
// Print statement method, else a function or constant imported from the
// class registry (made program-wide). NULL when there is none.
BiSymbol* ResolveProcedure(const char* name, ZuRefObject* owner);

// Whether the procedure being compiled uses a symbol of that name.
bool IsUsedInProcedure(const char* name);

// Puts the class-library object on the current module's registry search
// list; NULL removes the entries put there this way.
void AddRegistrySearchEntry(ZuRefObject* classLibrary);
