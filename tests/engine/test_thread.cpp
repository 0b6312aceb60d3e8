/*
 * Drives BASIC procedures through threads and checks the states, exit codes, errors and results
 * they give, and the blocks and strings still live after a thread is deleted. A run begins with
 * Start and goes on with Continue while the state is ready or stepping; the fixture's Run does
 * this with kActionRun, and the stepping tests write the loop out to choose another action.
 * ExpectResult, where a test uses it, comes before the start. The remaining tests bring modules in
 * from a file, a text or a saved image and look at the declarations, symbols and errors that
 * result. Two of them remove the fixture's program, so pointers into it must not be used after
 * that.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/zidecl.h"
#include "engine/zithread.h"
#include "engine/zwbi_scope.h"
#include "foundation/zualloc.h"
#include "platform/oleauto.h"
#include "tests/engine/thread_fixture.h"
#include "values/bivaluecell.h"

namespace {

// The exit code 11 is also the number of the division error in the second procedure, so the checks
// on both threads tell an exit code from an error code.
TEST_F(ThreadTest, EndWithACodeFinishesTheRunAndIsNoError) {
  Compile(
      "Sub Ending()\n  End 11\nEnd Sub\n"
      "Sub Failing()\n  Dim a As Integer\n  a = 1 \\ a\nEnd Sub\n");
  ZiThread* ending = program_->NewThread();
  EXPECT_EQ(Run(ending, "Ending"), kThreadFinished);
  EXPECT_TRUE(ending->Ended());
  EXPECT_EQ(ending->ExitCode(), 11);
  EXPECT_EQ(ending->Error().Code(), 0);

  ZiThread* failing = program_->NewThread();
  EXPECT_EQ(Run(failing, "Failing"), kThreadStopped);
  EXPECT_FALSE(failing->Ended());
  EXPECT_EQ(failing->ExitCode(), 0);
  EXPECT_EQ(failing->Error().Code(), 11);
  // The program recorded the same error with its position, which the
  // thread's error takes over.
  EXPECT_NE(failing->Error().Location().Module(), nullptr);
  EXPECT_EQ(failing->Error().Location().Line(), 6);
  EXPECT_EQ(failing->Error().Source(), nullptr);
  // A stopped thread cannot be resumed: a further Continue answers the same state again.
  EXPECT_EQ(failing->Continue(kActionRun), kThreadStopped);
}

TEST_F(ThreadTest, AStepOverTheScopeRunsAsAStepOver) {
  Compile("Sub Quiet()\n  Dim a As Integer\n  a = 1\nEnd Sub\n");
  ZiThread* thread = program_->NewThread();
  int32_t state = thread->Start(Procedure("Quiet"), nullptr, nullptr, true, nullptr);
  ASSERT_EQ(state, kThreadReady);
  // Start leaves the thread ready and a step leaves it stepping, so the loop has to accept both
  // states; it ends when the thread finishes or stops.
  while (state == kThreadReady || state == kThreadStepping)
    state = thread->Continue(kActionStepOverScope);
  EXPECT_EQ(state, kThreadFinished);
}

// One row of the table below: the function to run, the type code announced to ExpectResult, and
// the tag the VARIANT must then carry.
struct VariantCase {
  const char* function;
  int32_t typeCode;
  VARTYPE vt;
};

class ThreadResultTest : public ThreadTest,
                         public ::testing::WithParamInterface<VariantCase> {};

// Each function result reaches the caller's VARIANT in the form of its type.
TEST_P(ThreadResultTest, FunctionResultsAreGivenAsVariants) {
  Compile(
      "Function Small() As Integer\n  Small = -7\nEnd Function\n"
      "Function Big() As Long\n  Big = 100000\nEnd Function\n"
      "Function Half() As Single\n  Half = 0.5\nEnd Function\n"
      "Function Third() As Double\n  Third = 1 / 4\nEnd Function\n"
      "Function Money() As Currency\n  Money = 2.5\nEnd Function\n"
      "Function Letters() As String\n  Letters = \"abc\"\nEnd Function\n"
      "Function Anything() As Variant\n  Anything = \"copied\"\nEnd Function\n"
      "Sub NoResult()\nEnd Sub\n");
  const VariantCase& c = GetParam();
  // The cell receives the function's own result, and the VARIANT is filled from it when the run
  // ends. ExpectResult and Run must therefore be given the same address.
  ValueCell result{};
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_ERROR;  // something is written in every case
  ZiThread* thread = program_->NewThread();
  thread->ExpectResult(kResultKindVariant, &result, c.typeCode, &variant);
  ASSERT_EQ(Run(thread, c.function, &result), kThreadFinished) << FirstError();
  EXPECT_EQ(variant.vt, c.vt);
  // Selecting by the expected tag picks the union member to compare. The VT_EMPTY row has no value
  // to look at and goes to the default.
  switch (c.vt) {
    case VT_I2: EXPECT_EQ(variant.iVal, -7); break;
    case VT_I4: EXPECT_EQ(variant.lVal, 100000); break;
    case VT_R4: EXPECT_EQ(variant.fltVal, 0.5f); break;
    // 0.25 and the 0.5 above are exact in binary, so plain equality is enough.
    case VT_R8: EXPECT_EQ(variant.dblVal, 0.25); break;
    // Currency is an integer scaled by 10,000, so 2.5 arrives as 25000.
    case VT_CY: EXPECT_EQ(variant.cyVal, 25000); break;
    case VT_BSTR:
      // Letters and Anything both arrive as VT_BSTR, so the type code has to tell which text to
      // expect.
      EXPECT_EQ(std::u16string(variant.bstrVal),
                c.typeCode == kTypeVariant ? u"copied" : u"abc");
      break;
    default: break;
  }
  VariantClear(&variant);
  // A Variant result stays the caller's; a String went over to the VARIANT.
  if (c.typeCode == kTypeVariant) {
    // This looks at the cell after the caller's VARIANT was cleared: the two are separate values,
    // and each needs its own VariantClear.
    EXPECT_EQ(reinterpret_cast<VARIANT*>(&result)->vt, VT_BSTR);
    VariantClear(reinterpret_cast<VARIANT*>(&result));
  }
  if (c.typeCode == kTypeString) {
    // The cell's text pointer is null after the handover, so clearing the VARIANT was the one
    // release needed.
    EXPECT_EQ(result.string.text, nullptr);
  }
}

// The last argument names each case after its BASIC function, which keeps the names unique and
// made of letters, as the test library requires.
INSTANTIATE_TEST_SUITE_P(Types, ThreadResultTest,
                         ::testing::Values(VariantCase{"Small", kTypeInteger, VT_I2},
                                           VariantCase{"Big", kTypeLong, VT_I4},
                                           VariantCase{"Half", kTypeSingle, VT_R4},
                                           VariantCase{"Third", kTypeDouble, VT_R8},
                                           VariantCase{"Money", kTypeCurrency, VT_CY},
                                           VariantCase{"Letters", kTypeString, VT_BSTR},
                                           VariantCase{"Anything", kTypeVariant, VT_BSTR},
                                           VariantCase{"NoResult", kTypeNone, VT_EMPTY}),
                         [](const auto& info) { return std::string(info.param.function); });

TEST_F(ThreadTest, ResultsTheCallerCannotTakeStopTheThreadWithATypeMismatch) {
  Compile("Function Small() As Integer\n  Small = 1\nEnd Function\nSub Quiet()\nEnd Sub\n");
  ValueCell result{};
  VARIANT variant;
  VariantInit(&variant);
  ZiThread* asVariant = program_->NewThread();
  // Small itself returns an Integer, which the test above shows can be delivered. The refusal
  // comes from the type code announced here, not from the function's own type.
  asVariant->ExpectResult(kResultKindVariant, &result, kTypeUserType, &variant);
  EXPECT_EQ(Run(asVariant, "Small", &result), kThreadStopped);
  EXPECT_EQ(asVariant->Error().Code(), 13);

  // Kind 8 stops the thread when a result is announced with it, but lets a Sub announced as
  // kTypeNone finish. Kind 0, tried last, stops even that Sub.
  constexpr int32_t kOtherKind = 8;
  ZiThread* withResult = program_->NewThread();
  withResult->ExpectResult(kOtherKind, &result, kTypeUserType, nullptr);
  EXPECT_EQ(Run(withResult, "Small", &result), kThreadStopped);
  ZiThread* without = program_->NewThread();
  without->ExpectResult(kOtherKind, nullptr, kTypeNone, nullptr);
  EXPECT_EQ(Run(without, "Quiet"), kThreadFinished);
  ZiThread* noKind = program_->NewThread();
  noKind->ExpectResult(0, nullptr, kTypeNone, nullptr);
  EXPECT_EQ(Run(noKind, "Quiet"), kThreadStopped);
}

TEST_F(ThreadTest, APreloadDeclaresNothingAndTheLoadThatFollowsDeclaresAll) {
  const char* text = "Dim total As Integer\nSub Work()\n  total = 1\nEnd Sub\n";
  // mkstemps writes the generated name into this array, so it cannot be a string literal. The 4
  // passed with it is the length of the suffix \".bas\", which must follow the six X characters
  // directly.
  char path[] = "/tmp/tq5_preloadXXXXXX.bas";
  int file = mkstemps(path, 4);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, text, strlen(text)), static_cast<ssize_t>(strlen(text)));
  close(file);

  ZiModuleDecl* module = NewModule("Loaded");
  ZuPtrArray preloaded;
  // Preload is given the text itself, while Load below is given the path of a file holding the
  // same text.
  module->Preload(preloaded, ZuString(text));
  EXPECT_EQ(preloaded.Count(), 0);
  EXPECT_EQ(module->ChildCount(), 0);
  ZuPtrArray loaded = module->Load(ZuString(path), nullptr, false);
  // The two declarations are the variable total and the procedure Work.
  EXPECT_EQ(loaded.Count(), 2) << FirstError();
  EXPECT_EQ(module->ChildCount(), 2);
  // Work is declared with a capital, so this also shows that members are found without regard to
  // case.
  EXPECT_NE(module->FindMember(ZuString("work")), nullptr);
  unlink(path);
}

TEST_F(ThreadTest, AMissingFileIsRecordedAsError53AndDeclaresNothing) {
  ZiModuleDecl* module = NewModule("Missing");
  ZuPtrArray loaded = module->Load(ZuString("/nonexistent/tq5/missing.bas"), nullptr, false);
  EXPECT_EQ(loaded.Count(), 0);
  ASSERT_GT(program_->Errors().Count(), 0);
  const auto* last =
      static_cast<const ZiError*>(program_->Errors().GetAt(program_->Errors().Count() - 1));
  EXPECT_EQ(last->Code(), 53);
  EXPECT_EQ(last->Location().Module(), module);
  // No line of text was ever read, so the position names the module and leaves the line at 0.
  EXPECT_EQ(last->Location().Line(), 0);
}

TEST_F(ThreadTest, AFailedCompileLeavesNoSymbolsOfItsDeclarations) {
  ZiModuleDecl* module = NewModule("Broken");
  ZuPtrArray declarations =
      module->CompileText(ZuString("Dim kept As Integer\nSub Bad(\nEnd Sub\n"), nullptr, false);
  EXPECT_EQ(declarations.Count(), 0);
  EXPECT_EQ(module->ChildCount(), 0);
  EXPECT_GT(program_->Errors().Count(), 0);
  // ChildCount looks at declarations only; a name left behind in the module's symbol scope would
  // show up here alone.
  EXPECT_EQ(LookupNameInScope(module->Symbol(), "kept"), nullptr);
}

TEST_F(ThreadTest, ProgramsComeBackFromTheirImagesAndRunThere) {
  Compile("Function Answer() As Long\n  Answer = 6 * 7\nEnd Function\n");
  ZuPtrArray buffers;
  BeginSavePass();
  ASSERT_EQ(program_->Archive(buffers, 1), 0);
  // The old program goes before the new one is made, so the Answer run below can only come from
  // the image.
  ASSERT_EQ(interp_->RemoveProgram(program_), 0);
  program_ = interp_->CreateProgram({ZuString(), nullptr, buffers});
  // Freeing the buffers before the run shows that the new program keeps no pointers into them.
  FreeBuffers(buffers);
  ASSERT_NE(program_, nullptr);
  ValueCell result{};
  EXPECT_EQ(Run(program_->NewThread(), "Answer", &result), kThreadFinished);
  EXPECT_EQ(result.longValue, 42);
}

TEST_F(ThreadTest, ImagesWithCodeThatFailsTheLoadCheckAreRefused) {
  ZiModuleDecl* module = Compile("Function Answer() As Long\n  Answer = 42\nEnd Function\n");
  ZiProcedureDecl* answer = Procedure("Answer");
  ASSERT_NE(answer, nullptr);
  CodeBlock* code = answer->Symbol()->kindWords.procedure.code;
  ASSERT_NE(code, nullptr);
  ASSERT_GT(code->wordCount, 3);
  // The last code word is spoiled just for the time of the save, so the image carries the bad word
  // while the program in memory gets its own back before it is removed.
  int32_t saved = code->code[code->wordCount - 1];
  code->code[code->wordCount - 1] = 0x7FFF;  // no such opcode
  ZuPtrArray buffers;
  BeginSavePass();
  ASSERT_EQ(module->Archive(buffers, 1), 0);
  code->code[code->wordCount - 1] = saved;
  ASSERT_EQ(interp_->RemoveProgram(program_), 0);
  // The removed program must not be reached through the fixture any more.
  program_ = nullptr;

  ZiProgramDecl* program = interp_->FindProgram(ZuString(name_.c_str()), nullptr, true);
  EXPECT_EQ(program->ReadModuleImage(ZuString(), buffers), nullptr);
  // A refused image must leave no half-read module: no child, no program symbol, and nothing to be
  // found under the program's name.
  EXPECT_EQ(program->ChildCount(), 0);
  EXPECT_EQ(program->Symbol(), nullptr);
  EXPECT_EQ(FindProgramSymbol(name_.c_str(), false), nullptr);
  FreeBuffers(buffers);
}

TEST_F(ThreadTest, AStartResetsOnlyTheModulesOfItsOwnProgram) {
  Compile(
      "Dim kept As Long\nSub Keep()\n  kept = 5\nEnd Sub\n"
      "Function Current() As Long\n  Current = kept\nEnd Function\n");
  ASSERT_EQ(Run(program_->NewThread(), "Keep"), kThreadFinished);

  // A program with a module that has no symbol beside one with code.
  ZiProgramDecl* other = interp_->FindProgram(ZuString("OtherProgram"), nullptr, true);
  other->Module(ZuString("Shapeless"), true, 3, 1);
  ZiModuleDecl* code = other->Module(ZuString("Code"), true, 3, 0);
  ASSERT_EQ(code->CompileText(ZuString("Sub Idle()\nEnd Sub\n"), nullptr, false).Count(), 1);
  ZiProcedureDecl* idle = nullptr;
  ASSERT_TRUE(other->FindProcedure(ZuString("Idle"), &idle));
  ZiThread* otherThread = other->NewThread();
  // The true asks for a reset of the module variables. It has to get past the module without a
  // symbol and must leave kept in the first program at 5.
  ASSERT_EQ(otherThread->Start(idle, nullptr, nullptr, true, nullptr), kThreadReady);
  EXPECT_EQ(otherThread->Continue(kActionRun), kThreadFinished);

  ValueCell result{};
  ZiThread* reader = program_->NewThread();
  // This start passes false: a reset here would set kept back to 0 and hide whether the other
  // program's start had touched it.
  ASSERT_EQ(reader->Start(Procedure("Current"), nullptr, &result, false, nullptr), kThreadReady);
  EXPECT_EQ(reader->Continue(kActionRun), kThreadFinished);
  EXPECT_EQ(result.longValue, 5);
}

}  // namespace

namespace {

// A thread deleted while it steps inside a call lets go of what the
// calling statement holds on the value stack: a text and a Variant.
TEST_F(ThreadTest, AThreadDeletedInsideACallLetsGoOfWhatItsCallerHolds) {
  Compile(
      "Function Inner() As String\n  Inner = \"x\"\nEnd Function\n"
      "Sub Plain()\n  Inner\nEnd Sub\n"
      "Sub Outer()\n  Dim v As Variant\n"
      "  v = \"held \" & String$(100, \"y\") & CVar(\"variant\") & Inner()\nEnd Sub\n");
  // A fresh thread of the procedure takes that many steps and is deleted.
  auto stepAndDelete = [&](const char* name, int steps) {
    ZiThread* thread = program_->NewThread();
    int32_t state = thread->Start(Procedure(name), nullptr, nullptr, true, nullptr);
    // The loop ends early once the thread finishes or stops, so a step count larger than the
    // procedure needs does no harm.
    for (int step = 0; step < steps && (state == kThreadReady || state == kThreadStepping); ++step)
      state = thread->Continue(kActionStepInto);
    program_->DeleteThread(thread);
  };
  stepAndDelete("Plain", 3);  // the first steps make what the run keeps
  // Both counts are needed: engine texts are blocks of the Zu allocator, while the strings inside
  // Variants are system strings counted separately.
  const int64_t blocks = ZuLiveBlockCount();
  const int64_t strings = SysLiveStringCount();
  // Each step count deletes the thread at a different point of the statement, before, at or inside
  // the call.
  for (int steps = 1; steps <= 4; ++steps) stepAndDelete("Outer", steps);
  EXPECT_EQ(ZuLiveBlockCount(), blocks);
  EXPECT_EQ(SysLiveStringCount(), strings);
}

// A thread deleted while it steps inside a function that was already given
// its result lets go of that result: a String, a Variant, a Type's members.
TEST_F(ThreadTest, AThreadDeletedInsideAFunctionLetsGoOfTheResultItWasGiven) {
  // The functions assign their result and then run a further statement, so some step counts stop
  // them with the result already filled. String$ makes texts long enough to be worth counting.
  Compile(
      "Type Pair\n  Label As String\n  Value As Variant\nEnd Type\n"
      "Function Text() As String\n  Text = String$(50, \"t\")\n  Text = Text & \"u\"\nEnd Function\n"
      "Function Var() As Variant\n  Var = String$(50, \"v\")\n  Var = Var & \"w\"\nEnd Function\n"
      "Function Both() As Pair\n  Both.Label = String$(50, \"l\")\n"
      "  Both.Value = String$(50, \"p\")\n  Both.Label = \"m\"\nEnd Function\n"
      "Sub Outer()\n  Dim s As String, v As Variant, p As Pair\n"
      "  s = Text()\n  v = Var()\n  p = Both()\nEnd Sub\n");
  auto stepAndDelete = [&](int steps) {
    ZiThread* thread = program_->NewThread();
    int32_t state = thread->Start(Procedure("Outer"), nullptr, nullptr, true, nullptr);
    for (int step = 0; step < steps && (state == kThreadReady || state == kThreadStepping); ++step)
      state = thread->Continue(kActionStepInto);
    program_->DeleteThread(thread);
  };
  stepAndDelete(20);  // a whole run makes what the run keeps
  const int64_t blocks = ZuLiveBlockCount();
  const int64_t strings = SysLiveStringCount();
  // The counts are compared after each deletion, so a failure names the step count that left
  // something behind.
  for (int steps = 1; steps <= 16; ++steps) {
    stepAndDelete(steps);
    EXPECT_EQ(ZuLiveBlockCount(), blocks) << steps << " steps";
    EXPECT_EQ(SysLiveStringCount(), strings) << steps << " steps";
  }
}

// A statement that an error stops while the thread steps (On Error Resume
// Next) lets go of the Variant it had pushed, as it does when it runs: the
// step breakpoint over the statement's first word does not hide its code.
TEST_F(ThreadTest, AStatementStoppedByATrappedErrorWhileSteppingLetsGoOfItsValues) {
  Compile(
      "Sub Stopped()\n  Dim z As Integer, t As String\n  On Error Resume Next\n"
      "  t = \"text\"\n  t = CVar(t) & (1 \\ z)\nEnd Sub\n");
  auto stepThrough = [&] {
    ZiThread* thread = program_->NewThread();
    int32_t state = thread->Start(Procedure("Stopped"), nullptr, nullptr, true, nullptr);
    // The limit of 20 ends the test even if the thread should keep stepping.
    for (int step = 0; step < 20 && (state == kThreadReady || state == kThreadStepping); ++step)
      state = thread->Continue(kActionStepInto);
    program_->DeleteThread(thread);
  };
  stepThrough();  // the first run makes what the run keeps
  const int64_t blocks = ZuLiveBlockCount();
  const int64_t strings = SysLiveStringCount();
  // The second pass repeats the first exactly, so with the lasting allocations made, it must come
  // out even.
  stepThrough();
  EXPECT_EQ(ZuLiveBlockCount(), blocks);
  EXPECT_EQ(SysLiveStringCount(), strings);
}

}  // namespace
