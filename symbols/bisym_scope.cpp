/*
 * Holds the lists of programs and modules and the single scope state that steers declarations and
 * lookups. EnterModuleScope finds or creates both symbols, then SetCurrentScope saves the previous
 * pair for RestoreCurrentScope. The current module and program are not stored but found by
 * climbing parents from the current scope, so they follow each change of it. Removal first drops
 * the scope state's pointers to the symbol, then unlinks and destroys it.
 */
#include "symbols/bisym_scope.h"

#include <initializer_list>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/bidestroy.h"
#include "symbols/bisym_table.h"

namespace {

constexpr int32_t kDefTypeLetters = 26;

// Starts with no scope, so CurrentModule and CurrentProgram answer NULL until one is set.
ScopeState g_scope = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
BiSymbol* g_programs = nullptr;
BiSymbol* g_modules = nullptr;

BiSymbol* NearestOfKind(int32_t kind) {
  BiSymbol* symbol = g_scope.currentScope;
  while (symbol != nullptr && symbol->kind != kind) symbol = symbol->parent;
  return symbol;
}

BiSymbol* NewModuleSymbol(BiSymbol* program, const char* name) {
  BiSymbol* module = NewSymbol(name, kSymbolModule);
  if (module == nullptr) return nullptr;
  auto* defTypes = static_cast<int32_t*>(ZuCalloc(kDefTypeLetters, sizeof(int32_t)));
  if (defTypes == nullptr) {
    // The symbol is on no list yet, so freeing its name and record undoes everything.
    ZuFree(module->name);
    ZuFree(module);
    RaiseError(kInsufficientMemory);
    return nullptr;
  }
  module->scopeLevel = kScopeModule;
  module->parent = program;
  module->program = program;
  module->kindWords.module.defTypes = defTypes;
  // Linked and counted after both allocations succeeded, so a failure leaves the list and the
  // program's module count unchanged.
  module->sibling = g_modules;
  g_modules = module;
  ++program->value;
  return module;
}

// Walks the addresses of the links, so the head needs no special case. A symbol that is not on the
// list changes nothing.
void Unlink(BiSymbol*& list, BiSymbol* symbol) {
  for (BiSymbol** link = &list; *link != nullptr; link = &(*link)->sibling) {
    if (*link == symbol) {
      *link = symbol->sibling;
      symbol->sibling = nullptr;
      return;
    }
  }
}

}  // namespace

ScopeState& SymbolScopeState() { return g_scope; }

void SetCurrentScope(BiSymbol* symbol) {
  // There is room for one pair: a second call before RestoreCurrentScope overwrites the first
  // pair, and the older scope cannot be brought back.
  g_scope.savedContext = g_scope.declarationContext;
  g_scope.savedScope = g_scope.currentScope;
  g_scope.currentScope = symbol;
  g_scope.declarationContext = symbol;
  g_scope.declarationLevel = kScopeModule;
}

// The declaration level is not part of the saved pair and keeps its present value.
void RestoreCurrentScope() {
  g_scope.declarationContext = g_scope.savedContext;
  g_scope.currentScope = g_scope.savedScope;
  g_scope.savedContext = nullptr;
}

BiSymbol* CurrentModule() { return NearestOfKind(kSymbolModule); }

BiSymbol* CurrentProgram() { return NearestOfKind(kSymbolProgram); }

BiSymbol* FirstProgramSymbol() { return g_programs; }

BiSymbol* FirstModuleSymbol() { return g_modules; }

BiSymbol* FindProgramSymbol(const char* name, bool create) {
  for (BiSymbol* program = g_programs; program != nullptr; program = program->sibling)
    if (NamesEqual(program->name, name)) return program;
  if (!create) return nullptr;
  BiSymbol* program = NewSymbol(name, kSymbolProgram);
  if (program == nullptr) return nullptr;
  program->sibling = g_programs;
  g_programs = program;
  return program;
}

BiSymbol* FindModuleSymbol(BiSymbol* program, const char* name) {
  // Modules of all programs share this list, so the name alone does not identify one.
  for (BiSymbol* module = g_modules; module != nullptr; module = module->sibling)
    if (module->program == program && NamesEqual(module->name, name)) return module;
  return nullptr;
}

bool ModuleNameExists(BiSymbol* program, const char* name) {
  return program != nullptr && FindModuleSymbol(program, name) != nullptr;
}

BiSymbol* EnterModuleScope(const char* programName, const char* moduleName) {
  BiSymbol* program = FindProgramSymbol(programName, true);
  if (program == nullptr) return nullptr;
  BiSymbol* module = FindModuleSymbol(program, moduleName);
  // When this fails, a program created just above stays on its list, and the current scope is
  // unchanged.
  if (module == nullptr) module = NewModuleSymbol(program, moduleName);
  if (module == nullptr) return nullptr;
  SetCurrentScope(module);
  return module;
}

void SetModuleDecl(BiSymbol* module, ZiDecl* decl) { module->decl = decl; }

void SetProgramDecl(BiSymbol* program, ZiDecl* decl) { program->decl = decl; }

// Besides leaving the module's scope, forgets every other reference the
// scope state holds to the module, so none is left dangling.
void RemoveModuleSymbol(BiSymbol* module) {
  // The saved context may be the module itself, for instance after entering the same module twice.
  // The first two tests then put the module back, and the last two, run after the saved pair is
  // cleared, turn it into NULL.
  if (g_scope.currentScope == module) g_scope.currentScope = g_scope.savedContext;
  if (g_scope.declarationContext == module) g_scope.declarationContext = g_scope.savedContext;
  if (g_scope.savedContext == module) g_scope.savedContext = nullptr;
  if (g_scope.savedScope == module) g_scope.savedScope = nullptr;
  if (g_scope.currentScope == module) g_scope.currentScope = nullptr;
  if (g_scope.declarationContext == module) g_scope.declarationContext = nullptr;
  Unlink(g_modules, module);
  if (auto destroy = ZuGetEngineServices().destroyModule) destroy(module);
}

// No scope-state pointer may be left on the destroyed program.
void RemoveProgramSymbol(BiSymbol* program) {
  for (BiSymbol** pointer : {&g_scope.currentScope, &g_scope.declarationContext,
                             &g_scope.savedContext, &g_scope.savedScope})
    if (*pointer == program) *pointer = nullptr;
  Unlink(g_programs, program);
  DestroySymbol(program);
}
