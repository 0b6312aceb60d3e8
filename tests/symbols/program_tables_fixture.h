#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "symbols/bipredef.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"

// The symbol tables as a fresh process has them: the predefined symbols, no
// current scope and an empty namespace table, with a program named after
// the test. At the end the tables are put back as the test found them:
// namespaces the test made are freed, names of the programs it made are
// taken out of the tables and kept reachable (fixtures that fake symbol
// destruction cannot free them), and those programs leave the program list.
template <class Base = ::testing::Test>
class ProgramTablesFixture : public Base {
protected:
  void SetUp() override {
    ASSERT_EQ(InitSymbolTables(), 0);
    BiSymbol** namespaces = SymbolNameTables().namespaces;
    std::copy(namespaces, namespaces + kNameBuckets, std::begin(namespacesBefore_));
    std::fill(namespaces, namespaces + kNameBuckets, nullptr);
    for (BiSymbol* program = FirstProgramSymbol(); program; program = program->sibling)
      programsBefore_.insert(program);
    ResetScope();
    program_ =
        std::string("Program_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Base::SetUp();
  }

  void TearDown() override {
    Base::TearDown();
    ResetScope();
    RemoveProgramsMadeByTest();
    BiSymbol** namespaces = SymbolNameTables().namespaces;
    for (BiSymbol** head = namespaces; head != namespaces + kNameBuckets; ++head) {
      while (BiSymbol* made = *head) {
        *head = made->next;
        ZuFree(made->name);
        ZuFree(made);
      }
    }
    std::copy(std::begin(namespacesBefore_), std::end(namespacesBefore_), namespaces);
  }

  static void ResetScope() {
    SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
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

  // A name of the kind declared in the current scope.
  static BiSymbol* Declare(const char* name, int32_t kind) {
    BiSymbol* created = nullptr;
    BiSymbol* symbol = LookupName(name, nullptr, 0, true, &created);
    EXPECT_EQ(symbol, created) << name << " was already declared in this scope";
    if (symbol) symbol->kind = kind;
    return symbol;
  }

  static BiSymbol* Find(const char* name) { return LookupName(name, nullptr, 0, false, nullptr); }

  // A type of the types table declared by the current module; a class's
  // values are references.
  static BiSymbol* ModuleType(const char* name, int32_t typeCode) {
    BiSymbol* type = NewSymbol(name, kSymbolType);
    BiSymbol* module = CurrentModule();
    type->typeCode = typeCode;
    if (typeCode == kTypeObject) type->size = kPointerLayout.size;
    type->program = module->program;
    type->module = module;
    type->parent = module;
    type->scopeLevel = kScopeModule;
    RelinkName(type);
    return type;
  }

  std::string program_;

private:
  void RemoveProgramsMadeByTest() {
    std::vector<BiSymbol*> made;
    for (BiSymbol* program = FirstProgramSymbol(); program; program = program->sibling)
      if (!programsBefore_.count(program)) made.push_back(program);
    for (BiSymbol* program : made) {
      SetAsideNamesOf(program, SymbolNameTables().types);
      SetAsideNamesOf(program, SymbolNameTables().others);
      RemoveProgramSymbol(program);
    }
  }

  // Never freed, so what the names hold stays reachable to the end.
  static void SetAsideNamesOf(const BiSymbol* program, BiSymbol** table) {
    static auto* kept = new std::vector<BiSymbol*>;
    for (BiSymbol** head = table; head != table + kNameBuckets; ++head) {
      for (BiSymbol** link = head; *link;) {
        BiSymbol* symbol = *link;
        if (symbol->program != program) {
          link = &symbol->next;
          continue;
        }
        *link = symbol->next;
        symbol->next = nullptr;
        kept->push_back(symbol);
      }
    }
  }

  BiSymbol* namespacesBefore_[kNameBuckets] = {};
  std::set<const BiSymbol*> programsBefore_;
};
