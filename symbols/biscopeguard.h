#pragma once
#include "symbols/bisym.h"
#include "symbols/bisym_scope.h"

// Makes a module the current scope and declaration context at module level
// for the length of a scope, and puts the previous three back however the
// scope is left. The saved pair of the scope state is not touched, so code
// run meanwhile may use it.
class ModuleScopeGuard {
public:
  explicit ModuleScopeGuard(BiSymbol* module) : saved_(SymbolScopeState()) { Enter(module); }
  ~ModuleScopeGuard() {
    ScopeState& state = SymbolScopeState();
    state.currentScope = saved_.currentScope;
    state.declarationContext = saved_.declarationContext;
    state.declarationLevel = saved_.declarationLevel;
  }
  ModuleScopeGuard(const ModuleScopeGuard&) = delete;
  ModuleScopeGuard& operator=(const ModuleScopeGuard&) = delete;

  void Enter(BiSymbol* module) {
    ScopeState& state = SymbolScopeState();
    state.currentScope = module;
    state.declarationContext = module;
    state.declarationLevel = kScopeModule;
  }

private:
  ScopeState saved_;
};
