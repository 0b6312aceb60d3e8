#pragma once
// The compile entries over the real symbol tables: the compiler's services
// installed as engine start-up installs them, a recording error hook, and
// a program of the test's own whose module "Main" is current. Modules the
// tests remove are destroyed for real, and the program with its last
// module, so a test can count the blocks a compile leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/bicompile.h"
#include "compiler/bicompiler.h"
#include "compiler/biprescan.h"
#include "compiler/biscan.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "symbols/bidestroy.h"
#include "symbols/bipredef.h"
#include "symbols/biresolvestate.h"
#include "symbols/bisym.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/zinterp_preload.h"
#include "symbols/zwbi_hooks.h"
#include "symbols/zwbi_options.h"

struct CompileMessage {
  int32_t number;
  std::string text;
  BiSourcePosition position;
};

class CompileTest : public ::testing::Test {
protected:
  void SetUp() override {
    messages().clear();
    previousServices_ = ZuGetEngineServices();
    ZuEngineServices services = previousServices_;
    services.errorHook = RecordMessage;
    services.destroyModule = DestroySymbol;
    services.currentModule = CurrentModule;
    services.currentScope = [] { return SymbolScopeState().currentScope; };
    ZuSetEngineServices(services);
    InstallCompilerServices();
    ASSERT_EQ(InitSymbolTables(), 0);
    SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
    ResolutionState() = {};
    program_ =
        std::string("Program_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    module_ = NewModule();
    ASSERT_NE(module_, nullptr);
  }

  void TearDown() override {
    RemoveModule(module_);
    SetDeclarationHooks(nullptr, nullptr);
    ParseOptionDirective(nullptr, "Option Compatibility Relax");
    ScannerActions = {};
    ScannerShared = {};
    ParseContext = {};
    SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
    ResolutionState() = {};
    FreeErrorFormatBuffer();
    ZuSetEngineServices(previousServices_);
  }

  // A new module of the test's program, made current.
  BiSymbol* NewModule(const char* name = "Main") {
    BiSymbol* module = EnterModuleScope(program_.c_str(), name);
    SymbolScopeState().savedContext = nullptr;
    SymbolScopeState().savedScope = nullptr;
    return module;
  }

  // Destroys the module, and the program with it, types included.
  static void RemoveModule(BiSymbol*& module) {
    if (!module) return;
    TypeTeardown teardown;
    RemoveModuleSymbol(module);
    module = nullptr;
  }

  // Compiles the text into the current module (a private copy is scanned).
  static int32_t Compile(const std::string& text) {
    std::string copy = text;
    return CompileString(nullptr, copy.data(), false);
  }

  // Compiles the text as a module is loaded: its pre-scanned declarations
  // in the preload pass, then the whole text. The first message's number,
  // 0 when there is none.
  int32_t CompileAsModule(const std::string& text) {
    messages().clear();
    char* reduced = PreScanDeclarations(text.c_str());
    if (reduced) {
      PreloadPass preload;
      Compile(reduced);
      ZuFree(reduced);
    }
    if (messages().empty()) Compile(text);
    return messages().empty() ? 0 : messages().front().number;
  }

  // Compiles the text into a module of its own, then removes the module.
  int32_t CompileInFreshModule(const std::string& text) {
    BiSymbol* module = NewModule("Fresh");
    const int32_t result = Compile(text);
    RemoveModule(module);
    return result;
  }

  static std::vector<CompileMessage>& messages() {
    static std::vector<CompileMessage> recorded;
    return recorded;
  }

  static std::string ReadTestData(const char* name) {
    const char* directory = std::getenv("TQ5_TEST_DATA");
    std::ifstream file(std::string(directory ? directory : "tests/data") + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  BiSymbol* module_ = nullptr;
  std::string program_;

private:
  static void RecordMessage(ZiDecl*, int32_t number, char* text, uint16_t line, uint16_t column,
                            uint16_t length) {
    messages().push_back({number, text ? text : "", {line, column, length}});
    ZuFree(text);
  }

  ZuEngineServices previousServices_{};
};
