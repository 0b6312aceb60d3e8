#pragma once
// The parser over a text in memory: the module "Main" of the test's own
// program is the current scope and the engine is in compile mode with the
// compiler's services. Texts go through the compile entries; a procedure
// body is parsed directly, to read its statements before the clean-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "builder_fixture.h"
#include "compiler/biclassdef.h"
#include "compiler/bicompile.h"
#include "compiler/bicompiler.h"
#include "compiler/bigen.h"
#include "compiler/bigrammar.h"
#include "compiler/biparse.h"
#include "compiler/biscan.h"
#include "compiler/bistmt.h"
#include "compiler/bistmt_internal.h"
#include "symbols/bidestroy.h"
#include "symbols/biresolvestate.h"
#include "test_stmt_fixture.h"

class GrammarTest : public BuilderTest {
protected:
  void SetUp() override {
    BuilderTest::SetUp();
    ZuEngineServices services = ZuGetEngineServices();
    SetStatementServices(services);
    ZuSetEngineServices(services);
    InstallDeclarationActions();
    ParseContext = {};
    ScannerShared = {};
    ResetScanner();
  }

  void TearDown() override {
    CleanUp();
    CloseScanner();
    ScannerActions = {};
    ScannerShared = {};
    for (BiSymbol* module = FirstModuleSymbol(); module; module = module->sibling)
      if (module->program == module_->program) KeptSymbols().push_back(module);
    BuilderTest::TearDown();
  }

  // Compiles the text (a newline is added at its end) into the module: 0
  // when it was accepted, 1 when a compile error abandoned it.
  int32_t Parse(const std::string& text) {
    source_ = text + "\n";
    EnterModuleLevel();
    return CompileString(nullptr, source_.data(), false);
  }

  // A debugger statement: "@" and the text, compiled at module level with
  // the type expected; *type receives the type compiled.
  int32_t ParseDebugger(const std::string& text, int32_t* type) {
    source_ = "@" + text + "\n";
    EnterModuleLevel();
    ScannerShared.expressionMarkerPending = true;
    return CompileExpression(nullptr, source_.data(), false, type);
  }

  // The statements a procedure body appends, as text: the body is parsed
  // inside an open Sub, after the module-level prelude; the Sub's missing
  // End ends the parse.
  std::string BodyOf(const std::string& body, const std::string& prelude = "") {
    UseNewModule();
    source_ = prelude + "Sub Main\n" + body + "\n";
    CloseScanner();
    ResetScanner();
    SetSourceString("(test)", source_.data());
    EnterModuleLevel();
    std::string text;
    try {
      ParseSource();
    } catch (const ZuCompileAbandon&) {
      const stmt_internal::StatementBlock* block = stmt_internal::Statements().procedure;
      if (block && block->statements) text = ChainText(block->statements->next);
      if (LastError() != -102)
        text = "error " + std::to_string(LastError()) + " " + LastMessage().text;
    }
    CleanUp();
    return text;
  }

  // A new module of the test's program becomes the current one: an
  // abandoned compile leaves the names it declared in its module.
  void UseNewModule() {
    const std::string name = "Module" + std::to_string(++modules_);
    module_ = EnterModuleScope(program_.c_str(), name.c_str());
    ASSERT_NE(module_, nullptr);
  }

  // The number of the last message reported (0 for none).
  static int32_t LastError() { return messages().empty() ? 0 : messages().back().number; }
  static const ReportedMessage& LastMessage() { return messages().back(); }

private:
  // What a compile entry frees after an abandoned parse.
  void CleanUp() {
    FreeErrorFormatBuffer();
    FreeLiveNodes();
    ResetScanner();
    ResetStatementBlocks();
    FreePendingTypeMembers();
    FreePendingVariables(true);
    FreePendingBounds();
    ResetParseContext();
    ResetGenerator();
    ParseContext.typeDefinition = false;
    ParseContext.classHeader = false;
    ParseContext.reDim = false;
    ParseContext.objectStatement = false;
    ResolutionState() = {};
    EnterModuleLevel();
  }

  std::string source_;
  int modules_ = 0;
};
