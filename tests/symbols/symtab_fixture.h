#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "symbols/bipredef.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/zwbi_hooks.h"
#include "symbols/zwbi_options.h"

// Symbol tables with the predefined symbols and no module, and a fresh
// program name per test. Modules that the tables destroy are kept in a list
// instead (symbol destruction is not part of these tests); the list shows
// which modules were handed over.
class SymbolTablesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ZuEngineServices services = ZuGetEngineServices();
    services.destroyModule = [](BiSymbol* module) { DestroyedModules().push_back(module); };
    previousServices_ = ZuSetEngineServices(services);
    ASSERT_EQ(InitSymbolTables(), 0);
    SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
    program_ = std::string("Program_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  void TearDown() override {
    InitSymbolTables();
    SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
    ParseOptionDirective(nullptr, "Option Compatibility Relax");
    SetDeclarationHooks(nullptr, nullptr);
    SuppressDeclarationHook(false);
    ZuSetEngineServices(previousServices_);
  }

  // Never destroyed, so the modules stay reachable to the end.
  static std::vector<BiSymbol*>& DestroyedModules() {
    static auto* modules = new std::vector<BiSymbol*>;
    return *modules;
  }

  // Enters a module of this test's program and leaves it current.
  BiSymbol* EnterModule(const char* name) {
    BiSymbol* module = EnterModuleScope(program_.c_str(), name);
    EXPECT_NE(module, nullptr);
    return module;
  }

  // Makes the scope current for declarations at that level.
  static void EnterDeclarationScope(BiSymbol* scope, int32_t level) {
    ScopeState& state = SymbolScopeState();
    state.currentScope = scope;
    state.declarationContext = scope;
    state.declarationLevel = level;
  }

  static BiSymbol* Declare(const char* name, int32_t kind, int32_t storageClass) {
    BiSymbol* created = nullptr;
    BiSymbol* symbol = LookupName(name, nullptr, 0, true, &created);
    EXPECT_EQ(symbol, created) << name << " was already declared in this scope";
    if (symbol != nullptr) {
      symbol->kind = kind;
      symbol->storageClass = storageClass;
    }
    return symbol;
  }

  static BiSymbol* Find(const char* name) { return LookupName(name, nullptr, 0, false, nullptr); }

  // Frees a symbol that no table holds any more.
  static void FreeUnlinked(BiSymbol* symbol) {
    ZuFree(symbol->name);
    ZuFree(symbol);
  }

  std::string program_;

private:
  ZuEngineServices previousServices_{};
};
