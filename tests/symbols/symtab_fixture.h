#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "program_tables_fixture.h"
#include "symbols/bipredef.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/zwbi_hooks.h"
#include "symbols/zwbi_options.h"

// Symbol tables with the predefined symbols and no module, and a fresh
// program name per test. Modules that the tables destroy are kept in a list
// instead (symbol destruction is not part of these tests); the list shows
// which modules were handed over.
class SymbolTablesTest : public ProgramTablesFixture<> {
protected:
  void SetUp() override {
    ZuEngineServices services = ZuGetEngineServices();
    services.destroyModule = [](BiSymbol* module) { DestroyedModules().push_back(module); };
    InstallServices(services);
    previousServices_ = ZuSetEngineServices(services);
    ProgramTablesFixture::SetUp();
  }

  void TearDown() override {
    InitSymbolTables();
    ParseOptionDirective(nullptr, "Option Compatibility Relax");
    SetDeclarationHooks(nullptr, nullptr);
    SuppressDeclarationHook(false);
    ProgramTablesFixture::TearDown();
    ZuSetEngineServices(previousServices_);
  }

  // For fixtures that fake more of the engine.
  virtual void InstallServices(ZuEngineServices&) {}

  // Never destroyed, so the modules stay reachable to the end.
  static std::vector<BiSymbol*>& DestroyedModules() {
    static auto* modules = new std::vector<BiSymbol*>;
    return *modules;
  }

  using ProgramTablesFixture::Declare;
  static BiSymbol* Declare(const char* name, int32_t kind, int32_t storageClass) {
    BiSymbol* symbol = Declare(name, kind);
    if (symbol != nullptr) symbol->storageClass = storageClass;
    return symbol;
  }

  // Frees a symbol that no table holds any more.
  static void FreeUnlinked(BiSymbol* symbol) {
    ZuFree(symbol->name);
    ZuFree(symbol);
  }

private:
  ZuEngineServices previousServices_{};
};
