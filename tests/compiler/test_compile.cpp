/*
 * Compiles whole BASIC texts, files and debugger expressions, and checks the result code, the
 * reported messages and the state left behind. A compile, whether it succeeds or fails, must put
 * back the engine mode, the scope and the parser's state. Many tests compile the same text twice:
 * the first run fills caches that stay allocated, and the live block count taken after it must be
 * unchanged after the second. Where a declaration hook is installed, the symbols it keeps belong
 * to the test, which destroys them before it goes on.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "compiler/bitoken.h"
#include "foundation/zuexcept.h"
#include "source_fixture.h"
#include "values/typecodes.h"

namespace {

BiSymbol* ModuleName(BiSymbol* module, const char* name) {
  return FindNameInModule(module, name);
}

TEST_F(CompileTest, AModuleCompilesAndItsProceduresGetCode) {
  // The compile changes the engine mode while it runs, so the value from before is kept to compare
  // with at the end.
  const int32_t mode = GetEngineMode();
  EXPECT_EQ(Compile("Dim total As Long\n"
                    "Function Twice(n As Long) As Long\n"
                    "  Twice = n * 2\n"
                    "End Function\n"
                    "Sub Main()\n"
                    "  total = Twice(21)\n"
                    "End Sub\n"),
            kCompileDone);
  // The message text is read only if the check fails, that is, when the list has an entry. On an
  // empty list, front() is not reached.
  EXPECT_TRUE(messages().empty()) << messages().front().text;
  for (const char* name : {"Twice", "Main"}) {
    BiSymbol* procedure = ModuleName(module_, name);
    ASSERT_NE(procedure, nullptr) << name;
    EXPECT_NE(procedure->kindWords.procedure.code, nullptr) << name;
  }
  EXPECT_EQ(GetEngineMode(), mode);
  EXPECT_EQ(SymbolScopeState().currentScope, module_);
  EXPECT_EQ(CurrentToken(), nullptr);
}

TEST_F(CompileTest, CTextIsNotWrittenAndTheCompileGoesOn) {
  // Asking for C text gives one fixed line on standard output, which has to be captured to be
  // compared. The compile still succeeds and Main is declared.
  testing::internal::CaptureStdout();
  std::string text = "Sub Main()\nEnd Sub\n";
  EXPECT_EQ(CompileString(nullptr, text.data(), true), kCompileDone);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "'C' code generation not implemented yet at 4970 in biparse\n");
  EXPECT_NE(ModuleName(module_, "Main"), nullptr);
}

TEST_F(CompileTest, AnEmptyOrMissingTextCompilesToNothing) {
  // A null text and an empty one both count as a finished compile, not as a missing source, and
  // report nothing.
  EXPECT_EQ(CompileString(nullptr, nullptr, false), kCompileDone);
  char empty[] = "";
  EXPECT_EQ(CompileString(nullptr, empty, false), kCompileDone);
  EXPECT_TRUE(messages().empty());
}

TEST_F(CompileTest, ASyntaxErrorIsReportedWithItsPosition) {
  EXPECT_EQ(Compile("Sub Main()\n"
                    "  x = 1 + )\n"
                    "End Sub\n"),
            kCompileFailed);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].number, -10);
  EXPECT_NE(messages()[0].text.find("')'"), std::string::npos) << messages()[0].text;
  // Lines and columns count from 1. In the second line, two spaces come before the x at column 3,
  // which puts the stray parenthesis at column 11, and the length is that of the one character.
  EXPECT_EQ(messages()[0].position.line, 2);
  EXPECT_EQ(messages()[0].position.column, 11);
  EXPECT_EQ(messages()[0].position.length, 1);
  // The error strikes inside Main, before its End Sub has been handled, so the clean-up has to
  // leave the procedure's scope and return to the module.
  EXPECT_EQ(SymbolScopeState().currentScope, module_);
  EXPECT_EQ(SymbolScopeState().declarationLevel, kScopeModule);
}

TEST_F(CompileTest, FilesCompileAndAMissingOneIsNotOpened) {
  // The process number keeps test runs that happen at the same time from sharing the file.
  const std::string path = "/tmp/tq5-compile-" + std::to_string(getpid()) + ".bas";
  {
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("Sub Main()\n  Dim i As Integer\n  i = 3\nEnd Sub", file);  // no final newline
    std::fclose(file);
  }
  const int32_t mode = GetEngineMode();
  EXPECT_EQ(CompileFile(nullptr, path.c_str(), false), kCompileDone);
  EXPECT_TRUE(messages().empty());
  // Removing the file turns the same path into a missing one. That gives a result code of its own
  // and no message, so a caller has to look at the code to notice it.
  std::remove(path.c_str());
  EXPECT_EQ(CompileFile(nullptr, path.c_str(), false), kCompileNoSource);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(GetEngineMode(), mode);
}

TEST_F(CompileTest, ExpressionsGiveTheirTypeAndStatementsNone) {
  ASSERT_EQ(Compile("Dim count As Long\n"
                    "Dim ratio As Double\n"
                    "Sub Work(n As Integer)\n"
                    "End Sub\n"),
            kCompileDone);
  BiSymbol* work = ModuleName(module_, "Work");
  ASSERT_NE(work, nullptr);
  HeldSymbols().clear();
  // The hook keeps the code block of each compiled statement, so the test can count it, and passes
  // other symbols on to the default hook.
  SetDeclarationHooks(HoldStatementCode, nullptr);
  // With a null scope, an expression sees the module's variables. With Work as the scope, it also
  // sees the parameter n. The type is the wider of the operands, so an Integer times a Long gives
  // Long, and an assignment gives none.
  const struct {
    BiSymbol* scope;
    const char* text;
    int32_t type;
  } cases[] = {
      {nullptr, "@count + 1\n", kTypeLong},
      {nullptr, "@ratio * count\n", kTypeDouble},
      {nullptr, "@count = 5\n", kTypeNone},
      {work, "@n\n", kTypeInteger},
      {work, "@n * count\n", kTypeLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    int32_t type = 0;
    // Each text starts with the marker "@", and the scanner has to be told to expect it before
    // each compile.
    ScannerShared.expressionMarkerPending = true;
    EXPECT_EQ(CompileExpression(c.scope, text.data(), false, &type), kCompileDone);
    EXPECT_EQ(type, c.type);
    EXPECT_TRUE(messages().empty()) << messages().front().text;
    // Compiling in the scope of Work enters the procedure, so the scope and level must be back at
    // the module afterwards.
    EXPECT_EQ(SymbolScopeState().currentScope, module_);
    EXPECT_EQ(SymbolScopeState().declarationLevel, kScopeModule);
    EXPECT_EQ(HeldSymbols().size(), 1u);  // the statement's code block
    // Empties the list for the next case, so that the count of 1 holds for each case by itself.
    DestroyHeldSymbols();
  }
  // The parameter left the name table with its procedure again.
  EXPECT_EQ(ModuleName(module_, "n"), nullptr);
}

TEST_F(CompileTest, AnObjectExpressionIsCompiledAsAnObjectStatement) {
  // Set to false beforehand, so that the check at the end shows that the compile put the flag
  // back.
  ParseContext.objectStatement = false;
  HeldSymbols().clear();
  SetDeclarationHooks(HoldStatementCode, nullptr);
  std::string text = "@Nothing\n";
  // The type goes in as kTypeObject, where the other expression tests pass 0. It has to come back
  // unchanged for Nothing.
  int32_t type = kTypeObject;
  ScannerShared.expressionMarkerPending = true;
  EXPECT_EQ(CompileExpression(nullptr, text.data(), false, &type), kCompileDone);
  EXPECT_EQ(type, kTypeObject);
  EXPECT_FALSE(ParseContext.objectStatement);
  EXPECT_FALSE(ParseContext.moduleCode);
  DestroyHeldSymbols();
}

// Without a preload pass the text's classes meet the compile once: a
// class the text has defined already is not defined again (which kept the
// first definition's base and laid its instances out for neither).
TEST_F(CompileTest, AClassTheTextDefinedIsNotDefinedAgain) {
  EXPECT_EQ(Compile("Class Shape\n"
                    "End Class\n"
                    "Class Polygon As Shape\n"
                    "End Class\n"
                    "Class Shape\n"
                    "  Public Sides As Integer\n"
                    "End Class\n"
                    "Class Polygon\n"
                    "End Class\n"),
            kCompileFailed);
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages()[0].number, -130);
  EXPECT_EQ(messages()[0].position.line, 5);
}

TEST_F(CompileTest, AFailedDeclarationFreesWhatItDeclaredOnce) {
  // The second array's bounds are reversed: the first variable was
  // declared already and is freed by the compile's clean-up, once.
  const std::string text = "Dim a As Integer, b(1 To 0)\n";
  EXPECT_EQ(CompileInFreshModule(text), kCompileFailed);  // warms the caches up
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().number, -125);
  const int64_t blocks = ZuLiveBlockCount();
  // A variable left behind would raise the block count on each run, so the second failure must end
  // with the same number of blocks as the first.
  EXPECT_EQ(CompileInFreshModule(text), kCompileFailed);
  EXPECT_EQ(ZuLiveBlockCount(), blocks);
  EXPECT_EQ(FindNameInModule(nullptr, "a"), nullptr);
}

TEST_F(CompileTest, AParameterRefusedAfterItsDefaultFreesTheDefault) {
  // The second x is a duplicate: its default text was already made.
  const std::string text = "Sub G(x As String = \"abc\", x As String = \"defg\")\nEnd Sub\n";
  // The first default belongs to a parameter that was accepted and the second to one that was
  // refused, so they are freed in different ways. The block count covers both.
  EXPECT_EQ(CompileInFreshModule(text), kCompileFailed);  // warms the caches up
  const int64_t blocks = ZuLiveBlockCount();
  EXPECT_EQ(CompileInFreshModule(text), kCompileFailed);
  EXPECT_EQ(ZuLiveBlockCount(), blocks);
}

TEST_F(CompileTest, ASymbolAHookHoldsIsLeftToTheHook) {
  HeldSymbols().clear();
  // This hook keeps every symbol it is told about, so the failed compile must not free them
  // itself.
  SetDeclarationHooks(HoldDeclaration, nullptr);
  const std::string text = "Dim a As Integer, b(1 To 0)\n";
  auto compileAndDrop = [&] {
    BiSymbol* module = NewModule("Fresh");
    EXPECT_EQ(Compile(text), kCompileFailed);
    EXPECT_FALSE(HeldSymbols().empty());
    // The held symbols are destroyed before the module they were declared in is removed. Had the
    // compile freed one as well, it would be destroyed twice here.
    DestroyHeldSymbols();
    RemoveModule(module);
  };
  compileAndDrop();
  const int64_t blocks = ZuLiveBlockCount();
  compileAndDrop();
  EXPECT_EQ(ZuLiveBlockCount(), blocks);
}

TEST_F(CompileTest, RepeatedCompilesAfterFailuresStartClean) {
  // Each text breaks off at a different point: within an expression, within open blocks, in a
  // Type, in a parameter list, at a jump to a label that does not exist, and after a complete
  // statement.
  const std::vector<std::string> failing = {
      "Sub Main()\n  Dim s As String\n  s = \"abc\" +\nEnd Sub\n",
      "Sub Main()\n  For i = 1 To 10\n    If i > 2 Then\n      x = (i\n",
      "Type Pair\n  a As Integer\n  a As Long\nEnd Type\n",
      "Function F(a As Long, b As Long, a As Long) As Long\nEnd Function\n",
      "Sub Main()\n  Select Case 1\n    Case 1: GoTo Nowhere\n  End Select\nEnd Sub\n",
      "Sub Main()\n  Dim v(1 To 3) As Variant\n  v(1) = #1/2/2003# Then\nEnd Sub\n",
  };
  const std::string good = "Sub Main()\n  Dim i As Integer\n  i = 1\nEnd Sub\n";
  // Every failing text and the good one are compiled once before the count, so that whatever they
  // leave in caches is already part of it.
  for (const std::string& text : failing) EXPECT_EQ(CompileInFreshModule(text), kCompileFailed);
  EXPECT_EQ(CompileInFreshModule(good), kCompileDone);
  const int64_t blocks = ZuLiveBlockCount();
  const int32_t mode = GetEngineMode();
  for (const std::string& text : failing) {
    SCOPED_TRACE(text);
    messages().clear();
    EXPECT_EQ(CompileInFreshModule(text), kCompileFailed);
    EXPECT_EQ(messages().size(), 1u);
    // Cleared between the two compiles, so that the check for no messages speaks of the good text
    // alone.
    messages().clear();
    EXPECT_EQ(CompileInFreshModule(good), kCompileDone);
    EXPECT_TRUE(messages().empty()) << messages().front().text;
    // Checked after each pair, not once at the end, so that a failure names the text that left
    // something behind.
    EXPECT_EQ(ZuLiveBlockCount(), blocks);
    EXPECT_EQ(GetEngineMode(), mode);
    EXPECT_EQ(CurrentToken(), nullptr);
    EXPECT_FALSE(ParseContext.declaring);
  }
}

// A name declared implicitly and then refused (a name the procedure
// already uses, a local array under Option Compatibility Strict) leaves
// nothing behind when the compile is abandoned.
TEST_F(CompileTest, AnAbandonedCompileFreesTheVariableItDeclaredImplicitly) {
  struct Case {
    bool strict;
    const char* text;
    int32_t number;
  };
  const Case cases[] = {
      {true, "Sub M\nReDim y\nEnd Sub\n", -256},
      {true, "Sub D()\n  ReDim x\nEnd Sub\n", -256},
      {false, "Class Shape\nEnd Class\nSub M\nSet x = New Shape\nShape\nEnd Sub\n", 10},
      {false, "Class T\n  Property Get Total() As Int(ger\n  End Property\nEnd Class\n", -123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto compile = [&] {
      // Cleared on each run, so that the number checked below comes from the second, counted
      // compile.
      messages().clear();
      BiSymbol* module = NewModule("Fresh");
      if (c.strict) ParseOptionDirective(module, "Option Compatibility Strict");
      EXPECT_EQ(Compile(c.text), kCompileFailed);
      RemoveModule(module);
      // Goes back to the relaxed option, so that a strict case does not change how the next one is
      // compiled.
      ParseOptionDirective(nullptr, "Option Compatibility Relax");
    };
    compile();  // warms the caches up
    const int64_t blocks = ZuLiveBlockCount();
    compile();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().front().number, c.number);
    EXPECT_EQ(ZuLiveBlockCount(), blocks);
  }
}

// The value stack is empty between statements: a long procedure needs the
// depth of its deepest statement, not the sum of all, and compiles to a
// block the evaluation loop and the image reader accept.
TEST_F(CompileTest, ALongProcedureNeedsTheStackOfItsDeepestStatement) {
  std::string assignments = "Sub Main()\n  Dim x As Long\n";
  // Each statement pushes two values, the variable and the constant. Added up over 20000
  // statements, that would be 40000.
  for (int i = 0; i < 20000; ++i) assignments += "  x = x + 2\n";
  assignments += "End Sub\n";
  std::string arms = "Sub Main()\n  Dim x As Long\n  Select Case x\n";
  // The arms of a Select Case belong to one block of source, but each assignment still counts as a
  // statement of its own. Nine thousand arms must not add up either.
  for (int i = 0; i < 9000; ++i) arms += "    Case " + std::to_string(i) + ": x = x + 1\n";
  arms += "  End Select\nEnd Sub\n";
  for (const std::string* text : {&assignments, &arms}) {
    BiSymbol* module = NewModule("Long");
    ASSERT_EQ(Compile(*text), kCompileDone);
    BiSymbol* main = FindNameInModule(module, "Main");
    ASSERT_NE(main, nullptr);
    const CodeBlock* code = main->kindWords.procedure.code;
    ASSERT_NE(code, nullptr);
    // The bound is loose on purpose of the check: a few values for the deepest statement fit below
    // 16, while a depth that grows with the number of statements goes far beyond it.
    EXPECT_LT(code->stackDepth, 16);
    RemoveModule(module);
  }
}

// A declaration hook that raises an internal error, so that the failure starts in the middle of a
// declaration and not in the text, which is valid.
void FailOnDeclaration(const char*, BiSymbol*) { InternalError(-1, 42, "test"); }

TEST_F(CompileTest, AnInternalErrorAbandonsTheCompileAndIsReported) {
  const int32_t mode = GetEngineMode();
  SetDeclarationHooks(FailOnDeclaration, nullptr);
  EXPECT_EQ(Compile("Dim a As Integer\n"), kCompileFailed);
  ASSERT_EQ(messages().size(), 1u);
  // The number reported is the first argument that the hook passed to InternalError.
  EXPECT_EQ(messages()[0].number, -1);
  EXPECT_EQ(GetEngineMode(), mode);
  // The hook has to be removed first, or the next compile would fail in the same way. The same
  // text then compiles without a message, which shows that the abandoned compile left nothing in
  // its way.
  SetDeclarationHooks(nullptr, nullptr);
  messages().clear();
  EXPECT_EQ(CompileInFreshModule("Dim a As Integer\n"), kCompileDone);
  EXPECT_TRUE(messages().empty());
}

}  // namespace
