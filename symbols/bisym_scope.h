#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// Programs, modules and the scope state: where new names are declared and
// where lookups start.

struct ScopeState {
  BiSymbol* currentScope;        // new names go here; lookups start here
  BiSymbol* declarationContext;  // the module or procedure being declared
  int32_t declarationLevel;      // kScopeModule or kScopeProcedure
  BiSymbol* savedContext;        // one saved pair, not a stack
  BiSymbol* savedScope;
};

ScopeState& SymbolScopeState();

// Makes the symbol both the current scope and the declaration context at
// module level, saving the previous pair.
void SetCurrentScope(BiSymbol* symbol);
// Puts the saved pair back and clears the saved context.
void RestoreCurrentScope();
// The nearest module (program) on the parent chain from the current scope,
// the scope included; NULL when there is none.
BiSymbol* CurrentModule();
BiSymbol* CurrentProgram();

// The list of programs and the list of modules, each newest first through
// `sibling`.
BiSymbol* FirstProgramSymbol();
BiSymbol* FirstModuleSymbol();

// The program of that name; with create, a new one when there is none.
BiSymbol* FindProgramSymbol(const char* name, bool create);
BiSymbol* FindModuleSymbol(BiSymbol* program, const char* name);
bool ModuleNameExists(BiSymbol* program, const char* name);
// Finds or creates the program and the module, then makes the module the
// current scope and declaration context at module level (the previous pair
// saved). NULL when memory runs out.
BiSymbol* EnterModuleScope(const char* programName, const char* moduleName);
void SetModuleDecl(BiSymbol* module, ZiDecl* decl);
void SetProgramDecl(BiSymbol* program, ZiDecl* decl);
// Unlinks the module from the module list and destroys it (leaving its
// scope first when it is current).
void RemoveModuleSymbol(BiSymbol* module);
// Unlinks a program that has no module left from the program list, forgets
// it in the scope state and destroys it; destroying its last module does
// this.
void RemoveProgramSymbol(BiSymbol* program);
