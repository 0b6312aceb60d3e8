#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/zidecl.h"
#include "engine/zihosthooks.h"
#include "engine/zipending.h"
#include "foundation/zuclass.h"
#include "symbols/bideplinks.h"
#include "symbols/zwbi_hooks.h"
#include "tests/symbols/symtab_fixture.h"

// Programs and modules as the declaration classes see them: containers
// whose descriptors carry the names "ZiProgramDecl" and "ZiModuleDecl". A
// module stands for a module symbol of the test's program.
class FixtureProgram : public ZiContainerDecl {
public:
  explicit FixtureProgram(const char* name) : ZiContainerDecl(ZuString(name), nullptr, 0) {}

  static ZuClassDescriptor* ClassDescriptor() {
    static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
    return ZuEnsureClassDescriptor(descriptor, "ZiProgramDecl", &ZiContainerDecl::ClassDescriptor);
  }
  ZuClassDescriptor* GetClassDescriptor() const override { return ClassDescriptor(); }
  ZiHostHooks* HostHooks() override { return &hooks; }

  ZiHostHooks hooks;
};

class FixtureModule : public ZiScopeDecl {
public:
  FixtureModule(const char* name, FixtureProgram* program, BiSymbol* symbol)
      : ZiScopeDecl(ZuString(name), program, 1) {
    SetSymbol(symbol);
    symbol->decl = this;
    program->AppendChild(this);
  }

  static ZuClassDescriptor* ClassDescriptor() {
    static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
    return ZuEnsureClassDescriptor(descriptor, "ZiModuleDecl", &ZiContainerDecl::ClassDescriptor);
  }
  ZuClassDescriptor* GetClassDescriptor() const override { return ClassDescriptor(); }

  // No other module of the program has the name (case ignored).
  bool IsNameFree(const ZuString& name) override {
    return Parent() && static_cast<ZiContainerDecl*>(Parent())->FindMember(name) == nullptr;
  }
};

// The names of the container's children in order.
inline std::vector<std::string> ChildNames(const ZiContainerDecl* container) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < container->ChildCount(); ++i)
    names.emplace_back(container->Child(i)->NameText());
  return names;
}

// Symbol tables with a program of two modules, each with its declaration
// object. Declarations made in a test are children of these modules and go
// with the program at the end of the test, destroying their symbols.
class DeclObjectTest : public SymbolTablesTest {
protected:
  void SetUp() override {
    SymbolTablesTest::SetUp();
    program_decl_ = std::make_unique<FixtureProgram>(program_.c_str());
    first_ = new FixtureModule("First", program_decl_.get(), EnterModule("First"));
    RestoreCurrentScope();
    second_ = new FixtureModule("Second", program_decl_.get(), EnterModule("Second"));
    RestoreCurrentScope();
  }

  void TearDown() override {
    program_decl_.reset();
    ClearPendingDeclarations();
    SetActivationHook(nullptr);
    SymbolTablesTest::TearDown();
  }

  // A symbol of the kind declared at module level in the module, with a
  // declaration object of the class as the module's child.
  template <class Decl, class... Args>
  Decl* DeclareIn(FixtureModule* module, const char* name, int32_t kind, int32_t storageClass,
                  Args... args) {
    EnterDeclarationScope(module->Symbol(), kScopeModule);
    BiSymbol* symbol = Declare(name, kind, storageClass);
    auto* declaration = new Decl(ZuString(name), module, args...);
    declaration->SetSymbol(symbol);
    symbol->decl = declaration;
    module->AppendChild(declaration);
    return declaration;
  }

  ZiVariableDecl* Variable(FixtureModule* module, const char* name, int32_t isPublic = 0) {
    auto* variable = DeclareIn<ZiVariableDecl>(module, name, kSymbolVariable,
                                               isPublic ? kStoragePublic : kStorageModule);
    variable->SetPublicFlag(isPublic);
    if (isPublic) {
      UnlinkName(variable->Symbol());
      variable->Symbol()->scopeLevel = kScopeProgram;
      LinkNameInLevelOrder(variable->Symbol());
    }
    return variable;
  }

  // user uses used, both ways round.
  static void Link(ZiDecl* user, ZiDecl* used) {
    AddUsesLink(user->Symbol(), used->Symbol());
    AddUsedByLink(used->Symbol(), user->Symbol());
  }

  std::unique_ptr<FixtureProgram> program_decl_;
  FixtureModule* first_ = nullptr;
  FixtureModule* second_ = nullptr;
};
