#include <string>
#include <vector>

#include "interpreter/bieverr.h"
#include "interpreter/bievmode.h"
#include "symbols/bilabel.h"
#include "tests/interpreter/caller_with_handler.h"

// Breakpoints and stepping on hand-assembled p-code: step breakpoints in
// the line records' saved opcodes, permanent and one-shot breakpoints on
// the break list, stepping into, over and out of procedures, and the
// request that makes a running state end.

namespace {

constexpr int32_t kRaise = 2;

class Stepping : public CallerWithHandlerTest {
protected:
  void SetUp() override {
    CallerWithHandlerTest::SetUp();
    InstallErrorRecovery();
    trace.clear();
    for (int32_t mark = 0; mark < 10; ++mark)
      OnBuiltIn(kMarkSlot + mark, [mark](ValueCell*&) { trace.push_back(mark); });
    OnBuiltIn(kRaise, [](ValueCell*&) { RaiseError(11); });
  }

  // Sub: line 100 marks 5, line 110 returns.
  BiSymbol* MakeSub() {
    BiSymbol* sub = Procedure("Sub");
    PcodeAssembler code(sub->objectNumber);
    code.Line(100);
    Mark(code, 5);
    code.Line(110);
    code.Emit(kOpReturn);
    SetCode(sub, code);
    return sub;
  }

  // Main: line 10 marks 1, line 20 calls the callee, line 30 marks 2, line
  // 40 returns.
  BiSymbol* MakeMain(BiSymbol* callee) {
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    code.Line(10);
    Mark(code, 1);
    code.Line(20);
    code.Emit(kOpCallProcedure, {0, callee->objectNumber});
    code.Line(30);
    Mark(code, 2);
    code.Line(40);
    code.Emit(kOpReturn);
    SetCode(main, code);
    return main;
  }

  static std::vector<int32_t> CodeWords(const BiSymbol* procedure) {
    const CodeBlock* code = procedure->kindWords.procedure.code;
    return {code->code, code->code + code->wordCount};
  }

  // Where a suspended state stands: "procedure line".
  static std::string Position(const ThreadState* state) {
    const CallFrame* frame = state->frame;
    if (!frame) return "none";
    int32_t line = FindLineEntry(frame->procedure, static_cast<int32_t>(state->pc - frame->codeBase));
    return std::string(frame->procedure->name) + " " + std::to_string(line);
  }

  // Runs the procedure from its start to its end: the marks it passed.
  static void ExpectRunToEnd(BiSymbol* procedure, const std::vector<int32_t>& marks) {
    trace.clear();
    ThreadState* state = Start(procedure);
    EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunFinished);
    EXPECT_EQ(trace, marks);
    FreeThreadState(state);
  }

  // The same through a break at stop ("procedure line").
  static void ExpectBreakThenEnd(BiSymbol* procedure, const char* stop, const std::vector<int32_t>& marks) {
    trace.clear();
    ThreadState* state = Start(procedure);
    EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunUserBreak);
    EXPECT_EQ(Position(state), stop);
    EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunFinished);
    EXPECT_EQ(trace, marks);
    FreeThreadState(state);
  }

  static inline std::vector<int32_t> trace;
};

// One continue: its mode, its result and where the state then stands.
struct Step {
  int32_t mode;
  int32_t result;
  const char* position;
};

struct SteppingCase {
  const char* name;
  std::vector<Step> steps;
};

// After every stop the code is as compiled and no break record is left.
TEST_F(Stepping, StepIntoOverAndOut) {
  const SteppingCase cases[] = {
      {"into",
       {{kModeStepInto, kRunBreak, "Main 10"},
        {kModeStepInto, kRunBreak, "Main 20"},
        {kModeStepInto, kRunBreak, "Sub 100"},
        {kModeStepInto, kRunBreak, "Sub 110"},
        {kModeStepInto, kRunBreak, "Main 30"},
        {kModeStepInto, kRunBreak, "Main 40"},
        {kModeStepInto, kRunFinished, "none"}}},
      {"over",
       {{kModeStepInto, kRunBreak, "Main 10"},
        {kModeStepOver, kRunBreak, "Main 20"},
        {kModeStepOver, kRunBreak, "Main 30"},
        {kModeStepOver, kRunBreak, "Main 40"},
        {kModeStepOver, kRunFinished, "none"}}},
      {"out",
       {{kModeStepInto, kRunBreak, "Main 10"},
        {kModeStepInto, kRunBreak, "Main 20"},
        {kModeStepInto, kRunBreak, "Sub 100"},
        {kModeStepOut, kRunUserBreak, "Sub 110"},
        {kModeRun, kRunFinished, "none"}}},
  };
  for (const SteppingCase& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    BiSymbol* sub = MakeSub();
    BiSymbol* main = MakeMain(sub);
    const std::vector<int32_t> subWords = CodeWords(sub);
    const std::vector<int32_t> mainWords = CodeWords(main);
    ThreadState* state = Start(main);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.position);
      EXPECT_EQ(ContinueThreadState(state, step.mode), step.result);
      EXPECT_EQ(Position(state), step.position);
      EXPECT_EQ(CodeWords(sub), subWords);
      EXPECT_EQ(CodeWords(main), mainWords);
      EXPECT_FALSE(sub->classFlags & kClassStepBreaks);
      EXPECT_FALSE(main->classFlags & kClassStepBreaks);
      EXPECT_EQ(FirstBreakRecord(), nullptr);
    }
    EXPECT_EQ(trace, (std::vector<int32_t>{1, 5, 2}));
    FreeThreadState(state);
  }
}

// Lines 10 (two statements) and 20, whose first word already holds a
// one-shot breakpoint. Step breakpoints go to the first statement of each
// line, or to every statement; the replaced words wait in the line
// records; a word that already is a breakpoint stays, and planting twice
// changes nothing.
TEST_F(Stepping, StepBreakpointsKeepTheReplacedWordsInTheLineRecords) {
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Line(10);
  int32_t first = code.Here();
  Mark(code, 1);
  code.Line(10);
  int32_t second = code.Here();
  Mark(code, 2);
  code.Line(20);
  int32_t last = code.Here();
  code.Emit(kOpReturn);
  SetCode(main, code);
  ASSERT_EQ(PlantReturnBreakpoint(main), 0);
  const std::vector<int32_t> compiled = CodeWords(main);
  const CodeBlock* block = main->kindWords.procedure.code;
  for (bool every : {false, true}) {
    SCOPED_TRACE(every);
    PlantStepBreakpoints(main, every);
    PlantStepBreakpoints(main, every);
    EXPECT_TRUE(main->classFlags & kClassStepBreaks);
    EXPECT_EQ(block->code[first], kOpStepBreak);
    EXPECT_EQ(block->code[second], every ? kOpStepBreak : kOpCallBuiltIn);
    EXPECT_EQ(block->code[last], kOpReturnBreak);
    EXPECT_EQ(block->lines[0].savedOpcode, kOpCallBuiltIn);
    EXPECT_EQ(block->lines[2].savedOpcode, kOpReturnBreak);
    EXPECT_EQ(GetStepOpcode(main, first), kOpCallBuiltIn);
    EXPECT_EQ(GetStepOpcode(main, last), kOpReturnBreak);
    RemoveStepBreaks(main);
    EXPECT_FALSE(main->classFlags & kClassStepBreaks);
    EXPECT_EQ(CodeWords(main), compiled);
  }
  RemoveBreakpoints(main);
  EXPECT_EQ(FirstBreakRecord(), nullptr);
}

// A permanent breakpoint stops every run and stays; the run that starts on
// it runs the word under it. The break records go with RemoveBreakpoints,
// which leaves the code alone.
TEST_F(Stepping, PermanentBreakpointStopsEveryTime) {
  BiSymbol* sub = MakeSub();
  BiSymbol* main = MakeMain(sub);
  const CodeBlock* block = main->kindWords.procedure.code;
  int32_t at = block->lines[2].codeIndex;  // line 30
  ASSERT_EQ(PlantBreakpoint(main, at, kBreakPermanent), 0);
  EXPECT_EQ(PlantBreakpoint(main, at, kBreakPermanent), -1);
  EXPECT_EQ(block->code[at], kOpBreakpoint);
  ASSERT_NE(FirstBreakRecord(), nullptr);
  EXPECT_EQ(FirstBreakRecord()->savedOpcode, kOpCallBuiltIn);
  EXPECT_EQ(FirstBreakRecord()->line, 30);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    trace.clear();
    ThreadState* state = Start(main);
    EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunUserBreak);
    EXPECT_EQ(Position(state), "Main 30");
    EXPECT_EQ(trace, (std::vector<int32_t>{1, 5}));
    EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunFinished);
    EXPECT_EQ(trace, (std::vector<int32_t>{1, 5, 2}));
    EXPECT_EQ(block->code[at], kOpBreakpoint);
    FreeThreadState(state);
  }
  RemoveBreakpoints(main);
  EXPECT_EQ(FirstBreakRecord(), nullptr);
  EXPECT_EQ(block->code[at], kOpBreakpoint);
  block->code[at] = kOpCallBuiltIn;
}

// Step out plants one one-shot breakpoint on the final return, and only
// there; hit, it is gone and the return is back.
TEST_F(Stepping, ReturnBreakpointIsOneShot) {
  BiSymbol* sub = MakeSub();
  BiSymbol* main = MakeMain(sub);
  const std::vector<int32_t> compiled = CodeWords(sub);
  ASSERT_EQ(PlantReturnBreakpoint(sub), 0);
  EXPECT_EQ(PlantReturnBreakpoint(sub), -1);
  EXPECT_EQ(CodeWords(sub).back(), kOpReturnBreak);
  ASSERT_NE(FirstBreakRecord(), nullptr);
  EXPECT_EQ(FirstBreakRecord()->next, nullptr);
  EXPECT_EQ(FirstBreakRecord()->kind, kBreakOneShot);

  BiSymbol* loop = Procedure("Loop");
  PcodeAssembler loopCode(loop->objectNumber);
  AsmLabel top = loopCode.NewLabel();
  loopCode.Emit(kOpNop);
  loopCode.Bind(top);
  loopCode.Emit(kOpJump, {top});  // its last word is 4
  SetCode(loop, loopCode);
  EXPECT_EQ(PlantReturnBreakpoint(loop), -1);

  ThreadState* state = Start(main);
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunUserBreak);
  EXPECT_EQ(Position(state), "Sub 110");
  EXPECT_EQ(FirstBreakRecord(), nullptr);
  EXPECT_EQ(CodeWords(sub), compiled);
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunFinished);
  EXPECT_EQ(trace, (std::vector<int32_t>{1, 5, 2}));
  FreeThreadState(state);
}

// Breakpoints planted in code that has run before (the loop finds each
// instruction's handler through a table made at the first run) stop there,
// and a return breakpoint hit gives the return back for the next run.
TEST_F(Stepping, BreakpointsPlantedAfterTheCodeRanStopThere) {
  BiSymbol* sub = MakeSub();
  BiSymbol* main = MakeMain(sub);
  ExpectRunToEnd(main, {1, 5, 2});

  CodeBlock* block = main->kindWords.procedure.code;
  const int32_t at = block->lines[2].codeIndex;  // line 30
  ASSERT_EQ(PlantBreakpoint(main, at, kBreakPermanent), 0);
  ASSERT_EQ(PlantReturnBreakpoint(sub), 0);
  trace.clear();
  ThreadState* state = Start(main);
  for (const char* stop : {"Sub 110", "Main 30"}) {
    EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunUserBreak);
    EXPECT_EQ(Position(state), stop);
  }
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunFinished);
  EXPECT_EQ(trace, (std::vector<int32_t>{1, 5, 2}));
  FreeThreadState(state);

  RemoveBreakpoints(main);
  block->code[at] = kOpCallBuiltIn;
  RefreshDispatchWord(block, at);
  ExpectRunToEnd(main, {1, 5, 2});
}

// A breakpoint planted over the header of a procedure that calls have
// already entered (a call then skips the header) stops there, and lifted,
// the calls go on as before.
TEST_F(Stepping, ABreakpointPlantedOverAHeaderAfterCallsStopsThere) {
  BiSymbol* sub = MakeSub();
  BiSymbol* main = MakeMain(sub);
  ExpectRunToEnd(main, {1, 5, 2});

  CodeBlock* block = sub->kindWords.procedure.code;
  ASSERT_EQ(PlantBreakpoint(sub, 0, kBreakPermanent), 0);
  ExpectBreakThenEnd(main, "Sub -1", {1, 5, 2});  // the header has no line
  RemoveBreakpoints(sub);
  block->code[0] = kOpProcedureEntry;
  RefreshDispatchWord(block, 0);
  ExpectRunToEnd(main, {1, 5, 2});
}

// The table made at a block's first run gives a constant with the
// comparison and the jump if false behind it one handler for the three; a
// breakpoint planted later on the comparison or on the jump still stops
// there, and lifted, the three run as one again.
TEST_F(Stepping, ABreakpointPlantedInsideAConstantGroupStopsThere) {
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  AsmLabel skipped = code.NewLabel();
  code.Line(10);
  code.Emit(kOpConstantLong, {7}).Emit(kOpConstantLong, {5});
  code.Line(20);
  code.Emit(kOpLessLong);
  code.Line(30);
  code.Emit(kOpJumpIfFalseInteger, {skipped});
  Mark(code, 1);
  code.Bind(skipped);
  Mark(code, 2);
  code.Emit(kOpReturn);
  SetCode(main, code);
  ExpectRunToEnd(main, {2});

  CodeBlock* block = main->kindWords.procedure.code;
  for (int32_t line : {1, 2}) {
    SCOPED_TRACE(line);
    const int32_t at = block->lines[line].codeIndex;
    const int32_t opcode = block->code[at];
    ASSERT_EQ(PlantBreakpoint(main, at, kBreakPermanent), 0);
    ExpectBreakThenEnd(main, line == 1 ? "Main 20" : "Main 30", {2});
    RemoveBreakpoints(main);
    block->code[at] = opcode;
    RefreshDispatchWord(block, at);
    ExpectRunToEnd(main, {2});
  }
}

// A breakpoint planted on a Return that a jump goes to, or that ends a
// statement's temporaries, stops there once the block has run (its table
// then runs such a jump or statement end on into the return; the jump may
// lie far from the Return, whose breakpoint does not choose its entry again).
TEST_F(Stepping, ABreakpointPlantedOnAReturnAfterAJumpOrAStatementEndStopsThere) {
  for (const bool jump : {true, false}) {
    SCOPED_TRACE(jump ? "jump" : "statement end");
    BiSymbol* procedure = Procedure(jump ? "Jumps" : "Ends");
    PcodeAssembler code(procedure->objectNumber);
    AsmLabel end = code.NewLabel();
    code.Line(10);
    Mark(code, 1);
    if (jump) {
      // Farther from the Return than any group reaches.
      code.Emit(kOpJump, {end});
      Mark(code, 2);
      for (int i = 0; i < 8; ++i) code.Emit(kOpNop);
    } else {
      code.Emit(kOpStatementEnd);
    }
    code.Bind(end);
    code.Line(20);
    code.Emit(kOpReturn);
    SetCode(procedure, code);
    ExpectRunToEnd(procedure, {1});
    ASSERT_EQ(PlantBreakpoint(procedure, procedure->kindWords.procedure.code->lines[1].codeIndex, kBreakPermanent), 0);
    ExpectBreakThenEnd(procedure, jump ? "Jumps 20" : "Ends 20", {1});
    RemoveBreakpoints(procedure);
  }
}

// A run that starts on a breakpoint over an instruction the general
// handler runs (one that takes its type from its opcode) runs that
// instruction, not the breakpoint again.
TEST_F(Stepping, ARunStartingOnABreakpointOverAGeneralInstructionRunsIt) {
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Line(10);
  Mark(code, 1);
  code.Line(20);
  code.Emit(kOpConstantInt32, {7}).Emit(kOpDiscard, {kTypeInt32});
  code.Line(30);
  Mark(code, 2);
  code.Emit(kOpReturn);
  SetCode(main, code);
  ASSERT_EQ(PlantBreakpoint(main, main->kindWords.procedure.code->lines[1].codeIndex, kBreakPermanent), 0);
  ExpectBreakThenEnd(main, "Main 20", {1, 2});
  RemoveBreakpoints(main);
}

// A state asked to end while it runs gets step breakpoints at every
// statement of its current procedure; a request made by a built-in is seen
// as soon as the built-in returns.
TEST_F(Stepping, RequestedStepBreakEndsTheRun) {
  BiSymbol* main = Procedure("Main");
  OnBuiltIn(kMarkSlot, [main](ValueCell*&) {
    ThreadState* state = CurrentThreadState();
    EXPECT_EQ(RequestStepBreak(state), 0);
    EXPECT_TRUE(state->stepRequested);
    EXPECT_TRUE(main->classFlags & kClassStepBreaks);
  });
  PcodeAssembler code(main->objectNumber);
  code.Line(10);
  Mark(code, 0);
  Mark(code, 1);
  code.Line(20);
  Mark(code, 2);
  code.Emit(kOpReturn);
  SetCode(main, code);
  const std::vector<int32_t> compiled = CodeWords(main);
  ThreadState* state = Start(main);
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunFinished);
  EXPECT_TRUE(state->ended);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(CodeWords(main), compiled);
  EXPECT_FALSE(main->classFlags & kClassStepBreaks);
  FreeThreadState(state);
}

// A step breakpoint reached by a run that was asked to end executes End.
TEST_F(Stepping, StepBreakpointOfARunAskedToEndEndsIt) {
  static BiSymbol* callee;
  callee = Procedure("Quiet");
  PcodeAssembler calleeCode(callee->objectNumber);
  calleeCode.Line(100);
  calleeCode.Emit(kOpNop);
  calleeCode.Line(110);
  calleeCode.Emit(kOpReturn);
  SetCode(callee, calleeCode);
  const std::vector<int32_t> compiled = CodeWords(callee);
  // The general call enters Quiet after the request, with Quiet's step
  // breakpoints planted.
  GetEvalServices().generalCall = [](ThreadState* state, int32_t* pc, ValueCell**,
                                     GeneralCallEntry* entry) {
    state->stepRequested = true;
    PlantStepBreakpoints(callee, true);
    entry->procedure = callee;
    entry->resultType = kTypeNone;
    return pc + 5;  // count 0, kind 5 and its flag, result type, result size
  };
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Line(10);
  code.Emit(kOpGeneralCall, {0, 5, 0, kTypeNone, 0});
  code.Line(20);
  Mark(code, 2);
  code.Emit(kOpReturn);
  SetCode(main, code);
  ThreadState* state = Start(main);
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunFinished);
  EXPECT_TRUE(state->ended);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(CodeWords(callee), compiled);
  EXPECT_FALSE(callee->classFlags & kClassStepBreaks);
  FreeThreadState(state);
}

// Stepping over a call whose error a handler of the stepping procedure
// takes stops at the handler's first statement.
TEST_F(Stepping, StepOverStopsInTheHandlerAfterUnwinding) {
  BiSymbol* sub = Procedure("Sub");
  PcodeAssembler subCode(sub->objectNumber);
  subCode.Line(100);
  subCode.Emit(kOpCallBuiltIn, {kRaise});
  subCode.Line(110);
  subCode.Emit(kOpReturn);
  SetCode(sub, subCode);

  BiSymbol* main = MakeCallerWithHandler(sub);
  ThreadState* state = Start(main);
  EXPECT_EQ(ContinueThreadState(state, kModeStepInto), kRunBreak);
  EXPECT_EQ(Position(state), "Main 10");
  EXPECT_EQ(ContinueThreadState(state, kModeStepOver), kRunBreak);
  EXPECT_EQ(Position(state), "Main 20");
  EXPECT_EQ(ContinueThreadState(state, kModeStepOver), kRunBreak);
  EXPECT_EQ(Position(state), "Main 50");
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunFinished);
  EXPECT_EQ(trace, std::vector<int32_t>{2});
  FreeThreadState(state);
}

}  // namespace
