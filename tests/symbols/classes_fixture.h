#pragma once
#include <gtest/gtest.h>

#include "foundation/zuengine.h"
#include "symbols/biregistry.h"
#include "symbols/biresolveclass.h"
#include "symbols/biresolvestate.h"
#include "symtab_fixture.h"

// Appends a new member to one of the class's member lists.
inline BiSymbol* AddMember(BiSymbol*& list, const char* name, int32_t kind, BiSymbol* classSymbol) {
  BiSymbol* member = NewSymbol(name, kind);
  member->parent = classSymbol;
  BiSymbol** link = &list;
  while (*link != nullptr) link = &(*link)->sibling;
  *link = member;
  return member;
}

// Symbol tables with a module of the test's program, no class registry
// unless a test installs one, and name resolution state cleared.
class ClassTablesTest : public SymbolTablesTest {
protected:
  void SetUp() override {
    SymbolTablesTest::SetUp();
    ResolutionState() = {};
    module_ = EnterModule("Main");
  }

  void TearDown() override {
    ResolutionState() = {};
    SymbolTablesTest::TearDown();
  }

  static void UseRegistry(const ZbiRegistryServices* registry) {
    ZuEngineServices services = ZuGetEngineServices();
    services.registry = registry;
    ZuSetEngineServices(services);
  }

  static BiSymbol* MakeClass(const char* name) {
    BiSymbol* created = nullptr;
    BiSymbol* classSymbol = FindClass(name, nullptr, true, false, &created);
    EXPECT_NE(created, nullptr) << name << " existed already";
    return classSymbol;
  }

  // A module variable of the current module with an Object slot as storage.
  BiSymbol* ObjectVariable(const char* name, BiSymbol* classSymbol) {
    BiSymbol* variable = Declare(name, kSymbolVariable, kStorageModule);
    variable->typeCode = kTypeObject;
    variable->typeSymbol = classSymbol;
    return variable;
  }

  // Makes the current module a class module of a new class of its name,
  // which belongs to the module.
  BiSymbol* MakeClassModule() {
    BiSymbol* classSymbol = MakeClass(module_->name);
    classSymbol->parent = module_;
    classSymbol->module = module_;
    module_->typeCode = kTypeObject;
    module_->typeSymbol = classSymbol;
    return classSymbol;
  }

  // Declares a procedure of the current scope and makes it the scope for
  // declarations at procedure level.
  static BiSymbol* EnterProcedure(const char* name) {
    BiSymbol* procedure = Declare(name, kSymbolProcedure, kStoragePublic);
    EnterDeclarationScope(procedure, kScopeProcedure);
    return procedure;
  }

  BiSymbol* module_ = nullptr;
};
