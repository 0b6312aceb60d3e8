/*
 * Checks how errors are raised, reported and turned into control flow. The route depends on the
 * engine mode: a run throws ZuRunTimeErrorThrow, a compile reports to the hook and throws
 * ZuCompileAbandon, and idle mode reports and returns. Internal and fatal errors outside those
 * modes show a message box and take the fatal exit. FakeEngine records hook calls, message boxes,
 * freed strings and the order of events, and its fields set up the error position, module and
 * token. Mode, flags, hooks and services are process-wide, so tests set or restore them. The last
 * part covers ErrorFormat, the default hook table and the mode guard.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "fake_engine.h"
#include "foundation/bierrmsg.h"
#include "foundation/zucatalog.h"
#include "foundation/zuerrlog.h"
#include "foundation/zuerror.h"
#include "foundation/zumsgbox.h"

namespace {

// This bit is carried inside a string's length field, so expected lengths are compared with it
// or-ed in.
constexpr uint32_t kTemp = BiStringTemporary;

// A ZuMalloc copy of the text, marked as a temporary of the given length.
BiString Temporary(const char* text, uint32_t length) {
  // Allocated with ZuMalloc because the error code takes the text over and frees it. The whole
  // text is copied, even past the stated length, so a test can tell whether the length or the
  // terminator ends it.
  char* copy = static_cast<char*>(ZuMalloc(static_cast<uint32_t>(strlen(text) + 1)));
  memcpy(copy, text, strlen(text) + 1);
  return {copy, length | kTemp, 0};
}

// Leaves by an exception, since a fatal exit must not return to the code that asked for it.
[[noreturn]] void EndCallInstead(int32_t code) { throw ZuEndOfCall{code}; }

// Replaces the process exit of fatal errors by ending the "call", as the
// adapter library does.
class FatalExitEndsCall {
public:
  // Keeps the hook it replaces, so the destructor puts back whatever was installed before, also
  // when a test leaves by an exception.
  FatalExitEndsCall() : previous_(ZuSetFatalExitHook(EndCallInstead)) {}
  ~FatalExitEndsCall() { ZuSetFatalExitHook(previous_); }

private:
  ZuFatalExitHook previous_;
};

// Starts a test in idle mode with the compile error flag clear. Tests that need run or compile
// mode set it themselves, and the next fixture's constructor resets it. calc_ has no declaration
// of its own, so a report on it has to climb to main_.
class ErrorTest : public testing::Test {
protected:
  ErrorTest() {
    ZuSetCatalogDirectory(catalogDir_.Path().c_str());  // no catalog: the defaults
    SetEngineMode(EngineModeIdle);
    SetCompileErrorFlag(0);
  }
  ~ErrorTest() override { ZuSetCatalogDirectory(""); }

  TempDir catalogDir_;
  FakeEngine engine;
  FakeSymbol main_ = {BiSymbolKindModule, "Main", nullptr, FakeDeclaration(1)};
  FakeSymbol calc_ = {BiSymbolKindProcedure, "Calc", &main_, nullptr};
};

TEST_F(ErrorTest, RunTimeErrorGoesToHookThenLogThenMessageBox) {
  TempDir logDir;
  std::string log = logDir.File("errors.log");
  ASSERT_EQ(record_filename(log.c_str()), 0);
  engine.logPath = log;

  RunTimeErrorAt(11, 12, calc_.Symbol());

  ASSERT_EQ(engine.hookCalls.size(), 1u);
  const HookCall& call = engine.hookCalls[0];
  EXPECT_EQ(call.declaration, FakeDeclaration(1));  // the module's, found through the parent
  EXPECT_EQ(call.number, 11);
  EXPECT_EQ(call.text, "Division by zero detected");
  EXPECT_EQ(call.line, 12);
  EXPECT_EQ(call.column, 0);
  EXPECT_EQ(call.length, 0);

  ASSERT_EQ(engine.boxes.size(), 1u);
  const BoxCall& box = engine.boxes[0];
  const std::string shown = "Division by zero detected in module (Main) procedure (Calc) line (12)";
  EXPECT_EQ(box.text, shown);
  EXPECT_EQ(box.textLength, shown.size() | kTemp);
  EXPECT_EQ(box.style, 48);
  EXPECT_EQ(box.title, "Runtime Error");
  // The title is 13 characters long, and its length carries the temporary bit just as the text's
  // does.
  EXPECT_EQ(box.titleLength, strlen("Runtime Error") | kTemp);

  // The log is written after the hook and before the message box.
  ASSERT_EQ(engine.events, (std::vector<std::string>{"hook", "box"}));
  // logAtEvent runs parallel to events: entry 0 is the log as the hook saw it, still empty, and
  // entry 1 the log as the message box saw it.
  EXPECT_EQ(engine.logAtEvent[0], "");
  EXPECT_EQ(engine.logAtEvent[1], "Runtime error: Division by zero detected\n in Calc, line 12\n");
  record_filename("");
}

TEST_F(ErrorTest, ProcedureWithDeclarationReportsToItAndShowsNoModule) {
  // With a declaration of its own the procedure is the reporting target, so there is no climb to
  // the parent and the module part drops out of the text.
  calc_.declaration = FakeDeclaration(2);
  RunTimeErrorAt(11, 12, calc_.Symbol());
  EXPECT_EQ(engine.hookCalls.at(0).declaration, FakeDeclaration(2));
  EXPECT_EQ(engine.boxes.at(0).text, "Division by zero detected in procedure (Calc) line (12)");
}

TEST_F(ErrorTest, WithoutProcedureTheCurrentModuleIsReported) {
  engine.module = &main_;
  RunTimeError(11, -1, nullptr);
  EXPECT_EQ(engine.hookCalls.at(0).declaration, FakeDeclaration(1));
  EXPECT_EQ(engine.hookCalls.at(0).line, 0);
  EXPECT_EQ(engine.boxes.at(0).text, "Division by zero detected in module (Main)");
}

TEST_F(ErrorTest, WithoutAnyModuleTheMessageStandsAlone) {
  RunTimeError(11, -1, nullptr);
  EXPECT_EQ(engine.hookCalls.at(0).declaration, nullptr);
  EXPECT_EQ(engine.boxes.at(0).text, "Division by zero detected");
}

// The low 16 bits of the line count: 65536 + 7 shows as 7, while -1 becomes 65535, which like 0
// means that no line is known.
TEST_F(ErrorTest, LinesZeroAndAllOnesShowNoLinePart) {
  const struct {
    int32_t line;
    const char* shown;
  } cases[] = {
      {0, "Division by zero detected in module (Main) procedure (Calc)"},
      {65535, "Division by zero detected in module (Main) procedure (Calc)"},
      {-1, "Division by zero detected in module (Main) procedure (Calc)"},
      {65536 + 7, "Division by zero detected in module (Main) procedure (Calc) line (7)"},
      {1, "Division by zero detected in module (Main) procedure (Calc) line (1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Cleared so that at(0) is the box of this case and not of an earlier one.
    engine.boxes.clear();
    RunTimeErrorAt(11, c.line, calc_.Symbol());
    EXPECT_EQ(engine.boxes.at(0).text, c.shown);
  }
}

// Raising in a named member stores its kind and name, then throws. The next report on a code block
// uses them in place of the block's own name and drops them, so a second report falls back to
// Block1.
TEST_F(ErrorTest, PendingMemberNamesTheFailingCodeBlockOnce) {
  FakeSymbol block = {BiSymbolKindCodeBlock, "Block1", &main_, nullptr};
  const struct {
    int32_t kind;
    const char* opening;
  } kinds[] = {{1, " constructor of class ("}, {2, " destructor of class ("},
               {3, " copy constructor of class ("}, {4, " method ("},
               {5, " property ("}, {9, " procedure ("}};
  // Run mode makes the raise throw, which leaves the context pending for the report that follows.
  SetEngineMode(EngineModeRun);
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    engine.boxes.clear();
    EXPECT_THROW(RaiseErrorInProcedure(5, k.kind, "Shape.Draw"), ZuRunTimeErrorThrow);
    RunTimeErrorAt(5, 3, block.Symbol());
    RunTimeErrorAt(5, 3, block.Symbol());  // no new pending context
    const std::string message = "Invalid argument in statement, function, or method call";
    EXPECT_EQ(engine.boxes.at(0).text,
              message + " in module (Main)" + k.opening + "Shape.Draw) line (3)");
    EXPECT_EQ(engine.boxes.at(1).text, message + " in module (Main) procedure (Block1) line (3)");
  }
}

TEST_F(ErrorTest, PendingTextFillsTheMessageByItsLengthAndIsFreedOnce) {
  SetEngineMode(EngineModeRun);
  // The length 8 cuts "data.txt and more" to "data.txt", so the message must go by the length and
  // not by the terminator.
  BiString name = Temporary("data.txt and more", 8);
  EXPECT_THROW(RaiseErrorWithText(53, name.text, name.length), ZuRunTimeErrorThrow);
  EXPECT_TRUE(engine.freedStrings.empty());  // pending across the recovery jump
  RunTimeErrorAt(53, 4, calc_.Symbol());
  EXPECT_EQ(engine.hookCalls.at(0).text, "Cannot find file data.txt");
  EXPECT_EQ(engine.freedStrings, std::vector<std::string>{"data.txt"});

  // With nothing pending, %s is filled with an empty text and nothing is freed again. A raise
  // outside a run differs: there the %s stays in the message.
  RunTimeErrorAt(53, 4, calc_.Symbol());  // the pending text was consumed
  EXPECT_EQ(engine.hookCalls.at(1).text, "Cannot find file ");
  EXPECT_EQ(engine.freedStrings.size(), 1u);
}

TEST_F(ErrorTest, BorrowedFrameReportsWithoutMessageBox) {
  // The hook still gets the report; just the message box is held back.
  engine.borrowedFrame = true;
  RunTimeErrorAt(11, 12, calc_.Symbol());
  EXPECT_EQ(engine.hookCalls.size(), 1u);
  EXPECT_TRUE(engine.boxes.empty());
}

TEST_F(ErrorTest, RaiseErrorChoosesByEngineMode) {
  SetEngineMode(EngineModeRun);
  EXPECT_THROW(RaiseError(13), ZuRunTimeErrorThrow);
  EXPECT_TRUE(engine.hookCalls.empty());

  // With no armed run the throw comes back to RaiseError, which then has to report the error
  // itself instead of losing it.
  engine.runArmed = false;  // the throw returns: reported as a run-time error
  RaiseError(13);
  EXPECT_EQ(engine.hookCalls.at(0).text, "Data type does not match");
  EXPECT_EQ(engine.boxes.at(0).title, "Runtime Error");

  SetEngineMode(EngineModeIdle);  // a compile error, reported at line 1, column 1
  RaiseError(13);
  EXPECT_EQ(engine.hookCalls.at(1).number, 13);
  EXPECT_EQ(engine.hookCalls.at(1).line, 1);
  EXPECT_EQ(engine.hookCalls.at(1).column, 1);
  EXPECT_EQ(engine.hookCalls.at(1).length, 0);
  EXPECT_EQ(GetCompileErrorFlag(), 1);
}

// A message is formatted only with as many arguments as it has conversions;
// otherwise its text stands as it is and no missing argument is read.
TEST_F(ErrorTest, MessageWithoutItsArgumentsIsShownAsItStands) {
  struct Case {
    const char* what;
    // Captureless lambdas convert to this plain function pointer, so a row can hold its own call
    // with its own argument list.
    void (*raise)();
    const char* text;
  };
  // Message -10 has one conversion. No argument and two arguments both leave "unexpected %s"
  // untouched, and one argument fills it in. The warning prefix is added either way.
  const Case cases[] = {
      {"raised outside a run", [] { RaiseError(53); }, "Cannot find file %s"},
      {"compile error short of one", [] { CompileError(-10); }, "unexpected %s"},
      {"compile error with it", [] { CompileError(-10, "Then"); }, "unexpected Then"},
      {"warning with one too many", [] { CompileWarning(-10, "a", "b"); },
       "Warning: unexpected %s"},
  };
  for (const Case& c : cases) {
    engine.hookCalls.clear();
    c.raise();
    ASSERT_EQ(engine.hookCalls.size(), 1u) << c.what;
    EXPECT_EQ(engine.hookCalls[0].text, c.text) << c.what;
  }
}

// While compiling, the arithmetic error sets a mark and returns without calling the hook or
// throwing. In run mode the same call throws.
TEST_F(ErrorTest, ArithmeticErrorWhileCompilingOnlyMarksTheFolding) {
  SetEngineMode(EngineModeCompile);
  RaiseArithmeticError(6);
  EXPECT_TRUE(engine.foldingFailed);
  EXPECT_TRUE(engine.hookCalls.empty());

  SetEngineMode(EngineModeRun);
  EXPECT_THROW(RaiseArithmeticError(6), ZuRunTimeErrorThrow);
}

// The text fills the message before the compile is abandoned, and it is freed even though the call
// leaves by an exception.
TEST_F(ErrorTest, TextErrorWhileCompilingIsACompileError) {
  SetEngineMode(EngineModeCompile);
  engine.hasPosition = true;
  engine.position = {4, 9, 3};
  BiString name = Temporary("lib.so", 6);
  try {
    RaiseErrorWithText(48, name.text, name.length);
    FAIL() << "the compile was not abandoned";
  } catch (const ZuCompileAbandon& abandon) {
    EXPECT_EQ(abandon.value, 1);
  }
  EXPECT_EQ(engine.hookCalls.at(0).text, "Cannot load DLL 'lib.so'");
  EXPECT_EQ(engine.freedStrings, std::vector<std::string>{"lib.so"});
  EXPECT_TRUE(engine.boxes.empty());
}

// The hook is called with the engine's current position and the flag is set before the exception
// leaves; no message box appears.
TEST_F(ErrorTest, CompileErrorAbandonsTheCompileAtTheErrorPosition) {
  engine.module = &main_;
  engine.hasPosition = true;
  engine.position = {3, 5, 1};
  SetEngineMode(EngineModeCompile);
  try {
    CompileError(-130, "total");
    FAIL() << "the compile was not abandoned";
  } catch (const ZuCompileAbandon& abandon) {
    EXPECT_EQ(abandon.value, 1);
  }
  ASSERT_EQ(engine.hookCalls.size(), 1u);
  const HookCall& call = engine.hookCalls[0];
  EXPECT_EQ(call.declaration, FakeDeclaration(1));
  EXPECT_EQ(call.number, -130);
  EXPECT_EQ(call.text, "symbol 'total' already exists at the same scope");
  EXPECT_EQ(call.line, 3);
  EXPECT_EQ(call.column, 5);
  EXPECT_EQ(call.length, 1);
  EXPECT_EQ(GetCompileErrorFlag(), 1);
  EXPECT_TRUE(engine.boxes.empty());
}

// The same kind of argument is shown in two ways: -156 prints it as a character, -157 as
// hexadecimal, so 0x1F appears as "0x1F". In idle mode the call returns the mode to its caller.
TEST_F(ErrorTest, CompileErrorOutsideACompileReturnsTheMode) {
  EXPECT_EQ(CompileError(-156, 'Q'), EngineModeIdle);
  EXPECT_EQ(CompileError(-157, 0x1F), EngineModeIdle);
  EXPECT_EQ(engine.hookCalls.at(0).text, "invalid character Q");
  EXPECT_EQ(engine.hookCalls.at(1).text, "invalid character 0x1F");
  EXPECT_EQ(engine.hookCalls.at(1).line, 1);
}

// A compile is expected to have a position. Without one, error -12 is replaced by internal error
// -1, so the hook sees one call and not two, and the compile is still abandoned.
TEST_F(ErrorTest, CompileErrorWithoutPositionWhileCompilingIsInternal) {
  SetEngineMode(EngineModeCompile);
  EXPECT_THROW(CompileError(-12), ZuCompileAbandon);
  ASSERT_EQ(engine.hookCalls.size(), 1u);
  EXPECT_EQ(engine.hookCalls[0].number, -1);
  EXPECT_EQ(engine.hookCalls[0].text, "Internal error: ZUBI: Internal error at 3010 in bierrmsg\n\n");
}

TEST_F(ErrorTest, CompileWarningReportsAndGoesOn) {
  engine.hasPosition = true;
  engine.position = {8, 2, 4};
  SetEngineMode(EngineModeCompile);
  // Even in compile mode a warning returns, and it leaves the compile error flag at 0, so the
  // compile can go on to succeed.
  CompileWarning(-207);
  ASSERT_EQ(engine.hookCalls.size(), 1u);
  EXPECT_EQ(engine.hookCalls[0].text, "Warning: function return value not used");
  EXPECT_EQ(engine.hookCalls[0].line, 8);
  EXPECT_EQ(GetCompileErrorFlag(), 0);
}

// The parser's text is searched, not compared whole, as the second row shows. For a syntax error a
// null token means end of file (-158), a named constant gives -11 ahead of the token's name, and
// otherwise the name fills -10. A stack overflow gives -9 although a token is present.
TEST_F(ErrorTest, ParserTextsMapToCompileErrors) {
  // The cast merely yields a non-null pointer; the name shown for the token comes from
  // engine.tokenName.
  TokenRecord* someToken = reinterpret_cast<TokenRecord*>(&calc_);
  const struct {
    const char* text;
    TokenRecord* token;
    bool namedConstant;
    int32_t number;
    const char* message;
  } cases[] = {
      {"syntax error", nullptr, false, -158, "unexpected end of file"},
      {"parse: syntax error here", someToken, true, -11, "unexpected symbolic constant"},
      {"syntax error", someToken, false, -10, "unexpected 'Then'"},
      {"yacc stack overflow", someToken, false, -9, "expression too complex"},
  };
  engine.tokenName = "'Then'";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    engine.hookCalls.clear();
    SetCompileErrorFlag(0);
    engine.token = c.token;
    engine.namedConstant = c.namedConstant;
    EXPECT_EQ(ParseErrorText(c.text), EngineModeIdle);
    ASSERT_EQ(engine.hookCalls.size(), 1u);
    EXPECT_EQ(engine.hookCalls[0].number, c.number);
    EXPECT_EQ(engine.hookCalls[0].text, c.message);
    EXPECT_EQ(GetCompileErrorFlag(), 1);
  }
}

// Two known texts end as a fatal out-of-memory error. "memory exhausted" is not among the
// recognized texts, so it ends as an internal error.
TEST_F(ErrorTest, ParserOutOfMemoryIsFatalAndOtherTextsInternal) {
  // Without this guard the fatal exit would end the test process; with it the exit surfaces as
  // ZuEndOfCall.
  FatalExitEndsCall endsCall;
  const struct {
    const char* text;
    const char* caption;
    const char* shown;
  } cases[] = {
      {"out of memory", "Fatal error", "Fatal error: out of memory\n"},
      {"unable to allocate space for yacc stacks", "Fatal error", "Fatal error: out of memory\n"},
      {"memory exhausted", "Internal error",
       "Internal error: ZUBI: Internal error at 3661 in bierrmsg\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    engine.boxes.clear();
    EXPECT_THROW(ParseErrorText(c.text), ZuEndOfCall);
    ASSERT_EQ(engine.boxes.size(), 1u);
    EXPECT_EQ(engine.boxes[0].title, c.caption);
    EXPECT_EQ(engine.boxes[0].text, c.shown);
  }
}

// During a compile an internal error takes the compile error's route: hook, flag and
// ZuCompileAbandon at the current position, with its own number -5 kept.
TEST_F(ErrorTest, InternalErrorWhileCompilingAbandonsTheCompile) {
  SetEngineMode(EngineModeCompile);
  engine.hasPosition = true;
  engine.position = {2, 1, 5};
  EXPECT_THROW(InternalError(-5, "Decimal"), ZuCompileAbandon);
  ASSERT_EQ(engine.hookCalls.size(), 1u);
  EXPECT_EQ(engine.hookCalls[0].number, -5);
  EXPECT_EQ(engine.hookCalls[0].text,
            "Internal error: The interpreter does not support 'Decimal' as a datatype\n");
  EXPECT_EQ(engine.hookCalls[0].line, 2);
  EXPECT_EQ(GetCompileErrorFlag(), 1);
  EXPECT_TRUE(engine.boxes.empty());
}

TEST_F(ErrorTest, InternalErrorWhileRunningIsRunTimeError51) {
  SetEngineMode(EngineModeRun);
  try {
    InternalError(-7, 912);
    FAIL() << "the run went on";
  } catch (const ZuRunTimeErrorThrow& error) {
    // The original number -7 is not passed on; the run sees 51.
    EXPECT_EQ(error.number, 51);
  }
  EXPECT_TRUE(engine.boxes.empty());
}

// While the guard lives, an internal error becomes a ZuReadFailure that carries the formatted
// text, so the reader's caller can report it and no message box opens.
TEST_F(ErrorTest, InternalErrorWhileReadingAnImageFailsTheRead) {
  ZuImageReadGuard reading;
  try {
    InternalErrorAt(-1, 77, "reader");
    FAIL() << "the read went on";
  } catch (const ZuReadFailure& failure) {
    EXPECT_STREQ(failure.reason.c_str(), "Internal error: ZUBI: Internal error at 77 in reader\n\n");
  }
  EXPECT_TRUE(engine.boxes.empty());
}

// The guard puts back the state it found instead of clearing it; otherwise the end of the inner
// guard would switch off the outer one.
TEST_F(ErrorTest, ImageReadGuardRestoresThePreviousState) {
  EXPECT_FALSE(ZuImageReadActive());
  {
    ZuImageReadGuard outer;
    {
      ZuImageReadGuard inner;
      EXPECT_TRUE(ZuImageReadActive());
    }
    EXPECT_TRUE(ZuImageReadActive());
  }
  EXPECT_FALSE(ZuImageReadActive());
}

// With no compile, run or image read active, the error is shown first and then the fatal exit is
// taken with code 3. The place comes from the engine's current module and scope, as the call names
// neither.
TEST_F(ErrorTest, InternalErrorOtherwiseShowsAndTakesTheFatalExit) {
  FatalExitEndsCall endsCall;
  FakeSymbol procedure = {BiSymbolKindProcedure, "Run", &main_, nullptr};
  engine.module = &main_;
  engine.scope = &procedure;
  try {
    InternalError(-1, 42, "zwbi");
    FAIL() << "the fatal exit returned";
  } catch (const ZuEndOfCall& end) {
    EXPECT_EQ(end.code, 3);
  }
  ASSERT_EQ(engine.boxes.size(), 1u);
  EXPECT_EQ(engine.boxes[0].title, "Internal error");
  EXPECT_EQ(engine.boxes[0].text,
            "Internal error: ZUBI: Internal error at 42 in zwbi\n\n in module (Main) procedure (Run)");
}

TEST_F(ErrorTest, CaptureModeKeepsTheTextInsteadOfShowingIt) {
  FatalExitEndsCall endsCall;
  // The mode is set to -1 to ask for capture and reads 1 once a text has been kept.
  SetInternalErrorMode(-1);
  EXPECT_THROW(InternalError(-1, 42, "zwbi"), ZuEndOfCall);
  EXPECT_EQ(GetInternalErrorMode(), 1);
  EXPECT_STREQ(CapturedInternalErrorText(), "Internal error: ZUBI: Internal error at 42 in zwbi\n\n");
  EXPECT_TRUE(engine.boxes.empty());
  // The capture mode outlives the fixture, so it is reset or later tests would get no message box.
  SetInternalErrorMode(0);
}

// EXPECT_EXIT runs its statement in a child process, so the real exit can be taken here. The test
// uses no fixture, so there is neither a FakeEngine nor a replaced exit hook.
TEST(InternalErrorDeathTest, ConsoleProgramExitsWithCode3) {
  EXPECT_EXIT(InternalError(-1, 1, "test"), testing::ExitedWithCode(3), "");
  EXPECT_EXIT(FatalError(-8), testing::ExitedWithCode(3), "");
}

// Before the engine installs a MsgBox routine the report still reaches the
// user: on standard error, as a console dialog.
TEST(InternalErrorDeathTest, ReportGoesToStandardErrorWithoutMessageBox) {
  EXPECT_EXIT(InternalError(-1, 42, "probe"), testing::ExitedWithCode(3),
              "Internal error.*Internal error at 42 in probe");
  EXPECT_EXIT(FatalError(-8), testing::ExitedWithCode(3), "Fatal error.*out of memory");
  EXPECT_EXIT(FatalError(-10), testing::ExitedWithCode(3), "unexpected %s");
}

// While compiling, a fatal error abandons the compile instead of ending the process. Unlike
// CompileError it needs no position and keeps its own text.
TEST_F(ErrorTest, FatalErrorWhileCompilingAbandonsTheCompile) {
  SetEngineMode(EngineModeCompile);
  EXPECT_THROW(FatalError(-8), ZuCompileAbandon);
  EXPECT_EQ(engine.hookCalls.at(0).text, "Fatal error: out of memory\n");
  EXPECT_EQ(engine.hookCalls.at(0).line, 1);  // no position: line 1, column 1
}

TEST_F(ErrorTest, DisplayTextStaysWithinItsBuffer) {
  std::string longName(400, 'm');
  FakeSymbol module = {BiSymbolKindModule, longName.c_str(), nullptr, nullptr};
  FakeSymbol procedure = {BiSymbolKindProcedure, longName.c_str(), &module, nullptr};
  uint16_t line = 9;
  FormatErrorDisplay(std::string(600, 'x').c_str(), "Caption", &line, procedure.Symbol(),
                     module.Symbol());
  const std::string& shown = engine.boxes.at(0).text;
  // The result holds 511 characters, which makes 512 bytes with the terminator. The 600-character
  // message is cut to 260, so " in " follows at index 260 and the first 264 characters are known.
  EXPECT_EQ(shown.size(), 511u);
  EXPECT_EQ(shown.substr(0, 264), std::string(260, 'x') + " in ");
}

TEST_F(ErrorTest, NothingIsShownWithoutAMsgBoxRoutine) {
  // The current services are copied and one entry is changed, so the fake's other routines stay in
  // place and the hook is still reached.
  ZuEngineServices services = ZuGetEngineServices();
  services.msgBoxRoutine = nullptr;
  ZuEngineServices previous = ZuSetEngineServices(services);
  RunTimeErrorAt(11, 12, calc_.Symbol());
  // Put back before the checks, so the fake's own services are in place again when the fixture is
  // torn down.
  ZuSetEngineServices(previous);
  EXPECT_EQ(engine.hookCalls.size(), 1u);
  EXPECT_TRUE(engine.boxes.empty());
}

struct NumberCase {
  const char* format;
  int32_t value;
  const char* expected;
};

// The h forms keep the low 16 bits: 65535 reads as -1 when signed, 0x18000 leaves 0x8000, which is
// -32768, and 0x12345 prints as 2345. %c keeps the low byte, so 0x141 becomes 0x41, the letter A.
TEST_F(ErrorTest, ErrorFormatNumbers) {
  const NumberCase cases[] = {
      {"%hd", 65535, "-1"},         {"%hu", 65535, "65535"},
      {"%hi", 0x18000, "-32768"},   {"%hx", 0x12345, "2345"},
      {"%x", 255, "ff"},            {"%X", 255, "FF"},
      {"%o", 8, "10"},              {"%d", INT32_MIN, "-2147483648"},
      {"%i", -42, "-42"},           {"%u", -1, "4294967295"},
      {"%ld", 123456, "123456"},    {"%Lu", 7, "7"},
      {"%c", 0x141, "A"},           {"<%d>", 0, "<0>"},
      {"%X", INT32_MIN, "80000000"}, {"100%% of %d", 3, "100% of 3"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_STREQ(ErrorFormat(c.format, c.value), c.expected);
  }
}

TEST_F(ErrorTest, ErrorFormatTexts) {
  EXPECT_STREQ(ErrorFormat("[%s]", "abc"), "[abc]");
  // A null text prints as nothing, and so does a null format.
  EXPECT_STREQ(ErrorFormat("[%s]", static_cast<const char*>(nullptr)), "[]");
  EXPECT_STREQ(ErrorFormat(nullptr), "");

  char text[] = "abcdef";
  const BiString part = {text, 3, 0};
  const BiString empty = {text, 0, 0};
  // Marked as a temporary although it points into a local array, so a formatter that freed it
  // would show up in freedStrings.
  const BiString temporary = {text, 4 | kTemp, 0};
  EXPECT_STREQ(ErrorFormat("[%S][%S][%S]", &part, &empty, &temporary), "[abc][][abcd]");
  EXPECT_TRUE(engine.freedStrings.empty());  // an argument is only read

  // Currency is scaled by 10000, so 123450000 stands for 12345.0. The engine's conversion returns
  // a string of its own, which is freed after being copied, unlike the arguments above.
  EXPECT_STREQ(ErrorFormat("[%C]", int64_t{123450000}), "[12345.0]");
  EXPECT_EQ(engine.events.back(), "currency 123450000 radix 10");
  EXPECT_EQ(engine.freedStrings, std::vector<std::string>{"12345.0"});
}

// Covers a text of 256 characters, which takes 257 bytes with its terminator, and one of 1002,
// where the inserted piece alone is long. After the buffer is freed, the next call must allocate a
// new one.
TEST_F(ErrorTest, ErrorFormatGrowsItsBuffer) {
  std::string exact(256, 'a');
  EXPECT_EQ(ErrorFormat(exact.c_str()), exact);
  std::string piece(1000, 'b');
  EXPECT_EQ(ErrorFormat("<%s>", piece.c_str()), "<" + piece + ">");
  EXPECT_EQ(FreeErrorFormatBuffer(), 0);
  EXPECT_STREQ(ErrorFormat("%d", 5), "5");
  FreeErrorFormatBuffer();
}

// A percent sign at the very end counts as an unknown conversion too, so the scan must not step
// over the terminator.
TEST_F(ErrorTest, ErrorFormatUnknownConversionIsInternal) {
  SetEngineMode(EngineModeCompile);
  engine.hasPosition = true;
  EXPECT_THROW(ErrorFormat("%f", 1), ZuCompileAbandon);
  EXPECT_EQ(engine.hookCalls.at(0).text,
            "Internal error: ZUBI: Internal error at 3909 in bierrmsg\n\n");
  EXPECT_THROW(ErrorFormat("ends in %"), ZuCompileAbandon);
}

// A null argument keeps the hook already in its place, so one entry can be replaced alone. The
// table is global, which is why the test puts the old query back and compares all bytes with the
// first copy.
TEST_F(ErrorTest, SetRunTimeHooksWithAllNullChangesNothing) {
  const RunTimeHookTable before = RunTimeHooks;
  SetRunTimeHooks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(memcmp(&before, &RunTimeHooks, sizeof before), 0);

  auto alwaysTrue = [] { return true; };
  SetRunTimeHooks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, alwaysTrue, nullptr);
  EXPECT_TRUE(RunTimeHooks.baseOneQuery());
  EXPECT_EQ(RunTimeHooks.strictQuery, before.strictQuery);
  SetRunTimeHooks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, before.baseOneQuery,
                  nullptr);
  EXPECT_EQ(memcmp(&before, &RunTimeHooks, sizeof before), 0);
}

// The defaults show a box and return to the caller, without calling the engine's error hook. The
// one that takes a text leaves %s unfilled but still owns the text and frees it.
TEST_F(ErrorTest, DefaultHooksShowTheMessageAndReturn) {
  EXPECT_STREQ(RunTimeHooks.messageText(11), "Division by zero detected");
  EXPECT_FALSE(RunTimeHooks.strictQuery());
  EXPECT_FALSE(RunTimeHooks.baseOneQuery());
  EXPECT_FALSE(RunTimeHooks.compareTextQuery());

  RunTimeHooks.raiseError(11);
  RunTimeHooks.raiseArithmeticError(6);
  BiString text = Temporary("unused", 6);
  RunTimeHooks.raiseErrorWithText(53, text.text, text.length);
  ASSERT_EQ(engine.boxes.size(), 3u);
  EXPECT_EQ(engine.boxes[0].text, "Division by zero detected");
  EXPECT_EQ(engine.boxes[0].title, "Runtime Error");
  EXPECT_EQ(engine.boxes[0].style, 48);
  EXPECT_EQ(engine.boxes[1].text, "Value above range");
  EXPECT_EQ(engine.boxes[2].text, "Cannot find file %s");
  EXPECT_EQ(engine.freedStrings, std::vector<std::string>{"unused"});
  EXPECT_TRUE(engine.hookCalls.empty());
}

// The three arguments do not appear in the box, which carries a fixed text, and the exit is taken
// after it is shown.
TEST_F(ErrorTest, DefaultFatalHookShowsAndTakesTheFatalExit) {
  FatalExitEndsCall endsCall;
  EXPECT_THROW(RunTimeHooks.fatalInternalError(51, 10, "file"), ZuEndOfCall);
  ASSERT_EQ(engine.boxes.size(), 1u);
  EXPECT_EQ(engine.boxes[0].text, "Internal error");
  EXPECT_EQ(engine.boxes[0].title, "Fatal Internal Error");
}

// The throw passes through the guard's scope, so its destructor has to bring back run mode during
// unwinding. The last line shows that SetEngineMode returns the mode it replaces.
TEST_F(ErrorTest, EngineModeGuardRestoresTheMode) {
  SetEngineMode(EngineModeRun);
  try {
    ZuEngineModeGuard compiling(EngineModeCompile);
    EXPECT_EQ(GetEngineMode(), EngineModeCompile);
    throw ZuCompileAbandon{1};
  } catch (const ZuCompileAbandon&) {
  }
  EXPECT_EQ(GetEngineMode(), EngineModeRun);
  EXPECT_EQ(SetEngineMode(EngineModeIdle), EngineModeRun);
}

}  // namespace
