#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/zuerror.h"
#include "foundation/zustrutil.h"
#include "lifecycle_fixture.h"
#include "program_tables_fixture.h"
#include "symbols/bidestroy.h"
#include "symbols/bipredef.h"
#include "symbols/bistorage.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/zwbi_options.h"

// The real name tables with the predefined symbols, a program of the
// test's own, and the interpreter, compiler, broker and declaration-class
// services faked: each call is logged as "<service> <symbol name>".
// Modules that the tables remove are destroyed for real, and a program with
// its last module. Every block the test makes, its program included, must
// be gone at the end; a program left without modules goes in TearDown.
class TeardownTest : public ProgramTablesFixture<LifecycleTest> {
protected:
  void SetUp() override {
    FreeErrorFormatBuffer();  // an earlier test's, so a test may make and free one
    Log().clear();
    Detached().clear();
    ProgramTablesFixture::SetUp();
    programSymbol_ = FindProgramSymbol(program_.c_str(), true);
  }

  void TearDown() override {
    if (BiSymbol* program = ListedProgram()) RemoveProgramSymbol(program);
    ProgramTablesFixture::TearDown();
  }

  void InstallServices(ZuEngineServices& services) override {
    services.destroyModule = DestroySymbol;
    services.releaseObjectRefs = [](BiSymbol* owner) { Record("refs", owner); };
    services.releaseObjectRef = [](ObjectRef*) { Log().push_back("release record"); };
    services.releaseCallPlanCache = [](BiSymbol* symbol) { Record("plans", symbol); };
    services.releaseCallCache = [](BiSymbol* symbol) { Record("cache", symbol); };
    services.removeBreakpoints = [](BiSymbol* symbol) { Record("breakpoints", symbol); };
    services.releaseExternalBinding = [](BiSymbol* symbol) { Record("binding", symbol); };
    services.unbindRegistrySymbol = [](BiSymbol* symbol) { Record("unbind", symbol); };
    services.forgetTypeName = [](const char* name) {
      Log().push_back(std::string("forget ") + name);
    };
    services.freeParseTree = [](ParseNode*) { Log().push_back("free tree"); };
    services.makeUniqueName = [](const char* prefix, const char* suffix) {
      Log().push_back(std::string("unique ") + prefix + suffix);
      return ZuStrDup((std::string(prefix) + "1Y2" + suffix).c_str());
    };
    services.detachDeclaration = [](ZiDecl* declaration) { Detached().push_back(declaration); };
  }

  static void Record(const char* service, const BiSymbol* symbol) {
    Log().push_back(std::string(service) + " " + symbol->name);
  }

  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }

  static bool Logged(const std::string& entry) {
    for (const std::string& logged : Log())
      if (logged == entry) return true;
    return false;
  }

  // The declaration objects told to forget their symbols, in order.
  static std::vector<ZiDecl*>& Detached() {
    static std::vector<ZiDecl*> declarations;
    return declarations;
  }

  // A distinct stand-in for a declaration object.
  ZiDecl* FakeDecl() {
    fakeDecls_.emplace_back();
    return reinterpret_cast<ZiDecl*>(&fakeDecls_.back());
  }

  // The test's program; once its last module is gone, only a value to
  // compare with.
  BiSymbol* Program() { return programSymbol_; }
  // The program when it is still on the program list.
  BiSymbol* ListedProgram() { return FindProgramSymbol(program_.c_str(), false); }

  // A module or public variable of the current module with its storage.
  static BiSymbol* ModuleVariable(const char* name, BiSymbol* type,
                                  int32_t storageClass = kStorageModule) {
    BiSymbol* variable = Declare(name, kSymbolVariable);
    variable->typeCode = type->typeCode;
    variable->typeSymbol = type;
    variable->size = type->size;
    SetStorageClass(storageClass, variable);
    return variable;
  }

  // An array of count elements with bounds 1 to count; its storage is a
  // descriptor, with data unless it is dynamic.
  static BiSymbol* ModuleArray(const char* name, BiSymbol* element, int32_t count, bool dynamic) {
    BiSymbol* array = Declare(name, kSymbolVariable);
    array->typeCode = kTypeArray;
    array->typeSymbol = element;
    array->size = element->size * count;
    auto* dimension = static_cast<DimensionNode*>(ZuCalloc(1, sizeof(DimensionNode)));
    *dimension = {1, count, element->size, nullptr, nullptr, nullptr, dimension};
    array->dimensions = dimension;
    if (dynamic) array->flags |= kFlagDynamicArray;
    SetStorageClass(kStorageModule, array);
    return array;
  }

  template <typename T>
  static T& StorageOf(BiSymbol* variable) {
    return *static_cast<T*>(variable->kindWords.variable.storage);
  }

  // A user Type of the current module with the members' types in order.
  static BiSymbol* ModuleUserType(const char* name, std::initializer_list<int32_t> memberTypes) {
    BiSymbol* type = ModuleType(name, kTypeUserType);
    BiSymbol** link = &type->kindWords.type.typeMembers;
    int32_t index = 0;
    for (int32_t typeCode : memberTypes) {
      const std::string memberName = "m" + std::to_string(index++);
      BiSymbol* member = NewSymbol(memberName.c_str(), kSymbolTypeMember);
      member->typeCode = typeCode;
      member->typeSymbol = PredefinedTypeSymbol(typeCode);
      member->size = BuiltinTypeLayout(typeCode).size;
      member->parent = type;
      *link = member;
      link = &member->sibling;
    }
    LayOutUserType(type);
    return type;
  }

  static BiSymbol* Type(int32_t typeCode) { return PredefinedTypeSymbol(typeCode); }

private:
  BiSymbol* programSymbol_ = nullptr;
  std::deque<int> fakeDecls_;
};
