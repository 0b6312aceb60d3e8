#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuexcept.h"
#include "symbols/bipredef.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/zwbi_options.h"

// Symbol tables with the predefined symbols, outside any compile, with the
// numbers of the compile messages recorded in place of the error hook.
// Each test gets a program of its own; modules the tables hand over for
// destruction are kept (symbol destruction is not part of these tests).
// Symbols the tests make themselves live as long as the fixture.
class DeclarationTest : public ::testing::Test {
protected:
  void SetUp() override {
    ZuEngineServices services = ZuGetEngineServices();
    services.destroyModule = [](BiSymbol* module) { KeptModules().push_back(module); };
    services.errorHook = [](ZiDecl*, int32_t number, char* text, uint16_t, uint16_t, uint16_t) {
      Messages().push_back(number);
      ZuFree(text);
    };
    previousServices_ = ZuSetEngineServices(services);
    ASSERT_EQ(InitSymbolTables(), 0);
    SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
    Messages().clear();
    program_ = std::string("Program_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  void TearDown() override {
    InitSymbolTables();
    SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
    ParseOptionDirective(nullptr, "Option Compatibility Relax");
    ZuSetEngineServices(previousServices_);
  }

  // The numbers of the messages reported since the test began.
  static std::vector<int32_t>& Messages() {
    static std::vector<int32_t> numbers;
    return numbers;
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

  // A name declared in the current scope through the name tables.
  static BiSymbol* Declare(const char* name, int32_t kind) {
    BiSymbol* created = nullptr;
    BiSymbol* symbol = LookupName(name, nullptr, 0, true, &created);
    EXPECT_EQ(symbol, created) << name << " was already declared in this scope";
    if (symbol) symbol->kind = kind;
    return symbol;
  }

  static BiSymbol* Find(const char* name) { return LookupName(name, nullptr, 0, false, nullptr); }

  // A zeroed symbol outside the name tables.
  BiSymbol* NewSymbol(int32_t kind, int32_t typeCode, int32_t size = 0) {
    BiSymbol& symbol = symbols_.emplace_back();
    symbol.kind = kind;
    symbol.typeCode = typeCode;
    symbol.size = size;
    return &symbol;
  }

  // A type symbol of a user Type or class with the given alignment.
  BiSymbol* NewType(int32_t typeCode, int32_t alignment, int32_t size = 0) {
    BiSymbol* type = NewSymbol(kSymbolType, typeCode, size);
    type->kindWords.type.alignment = alignment;
    return type;
  }

private:
  // Never freed, so what the modules hold stays reachable to the end.
  static std::vector<BiSymbol*>& KeptModules() {
    static auto* modules = new std::vector<BiSymbol*>;
    return *modules;
  }

  std::string program_;
  std::deque<BiSymbol> symbols_;
  ZuEngineServices previousServices_{};
};

// Runs the call in compile mode and gives the value of the compile
// abandonment it ends with, or -1 when it returns.
template <typename Call>
int32_t AbandonedCompile(Call call) {
  ZuEngineModeGuard mode(EngineModeCompile);
  ZuEngineServices services = ZuGetEngineServices();
  services.errorPosition = [](BiSourcePosition* position) {
    *position = {1, 1, 0};
    return true;
  };
  const ZuEngineServices previous = ZuSetEngineServices(services);
  int32_t value = -1;
  try {
    call();
  } catch (const ZuCompileAbandon& abandon) {
    value = abandon.value;
  }
  ZuSetEngineServices(previous);
  return value;
}
