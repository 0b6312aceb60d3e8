#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "interpreter/bievbreak.h"
#include "tests/interpreter/evalloop_fixture.h"
#include "values/biarray.h"

// How runs end and pause: End (with and without exit-on-End and host
// hooks), Stop, the unit budget with its break polls, and the resumption of
// a suspended run.

namespace {

constexpr int32_t kPush = 1;
constexpr int32_t kNested = 2;
constexpr int32_t kMark = 3;

class EvalRun : public EvalLoopTest {
protected:
  void SetUp() override {
    EvalLoopTest::SetUp();
    marks = 0;
    polls = 0;
    fireAt = 0;
    endHooks = 0;
    stopHooks = 0;
    OnBuiltIn(kMark, [](ValueCell*&) { ++marks; });
    previousPoller_ = SetBreakPoller(CountingPoller);
  }
  void TearDown() override {
    SetBreakPoller(previousPoller_);
    EvalLoopTest::TearDown();
  }

  void PushOnce(int16_t value) {
    OnBuiltIn(kPush, [value](ValueCell*& top) { PushInteger(top, value); });
  }

  // The End and Stop hooks of the test's program.
  void InstallHooks(BiSymbol* program) {
    hookProgram = program;
    GetEvalServices().programHook = [](BiSymbol* module, int32_t type) -> ProgramHook {
      if (!module || module->program != hookProgram) return nullptr;
      if (type == kHookEnd) return [] { ++endHooks; };
      if (type == kHookStop) return [] { ++stopHooks; };
      return nullptr;
    };
  }

  static bool CountingPoller() { return ++polls == fireAt; }

  static inline int marks = 0;
  static inline int polls = 0;
  static inline int fireAt = 0;
  static inline int endHooks = 0;
  static inline int stopHooks = 0;
  static inline BiSymbol* hookProgram = nullptr;

private:
  BreakPoller previousPoller_ = nullptr;
};

// Main calls Sub, which ends the run with code 5: every frame goes, and
// the code is kept in the state, apart from error numbers.
TEST_F(EvalRun, EndUnwindsEveryFrameAndKeepsItsCode) {
  PushOnce(5);
  BiSymbol* main = Procedure("Main");
  BiSymbol* sub = Procedure("Sub");
  PcodeAssembler subCode(sub->objectNumber);
  subCode.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpEnd).Emit(kOpReturn);
  SetCode(sub, subCode);
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallProcedure, {0, sub->objectNumber}).Emit(kOpCallBuiltIn, {kMark});
  code.Emit(kOpReturn);
  SetCode(main, code);
  ThreadState* state = Start(main);
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunFinished);
  EXPECT_TRUE(state->ended);
  EXPECT_EQ(state->exitCode, 5);
  EXPECT_EQ(state->frame, nullptr);
  EXPECT_EQ(state->frameCount, 0);
  EXPECT_EQ(state->stackBase, nullptr);
  EXPECT_EQ(marks, 0);
  FreeThreadState(state);
}

TEST_F(EvalRun, EndWithANegativeCodeRaises5) {
  PushOnce(-1);
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpEnd).Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), 5);
}

TEST_F(EvalRun, EndAndStopWithoutHookEndTheProcessWhenExitOnEndIsSet) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  PushOnce(3);
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpEnd).Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EXIT(
      {
        SetExitOnEnd(1);
        Run(main);
      },
      testing::ExitedWithCode(3), "");
  BiSymbol* stopper = Procedure("Stopper");
  PcodeAssembler stop(stopper->objectNumber);
  stop.Emit(kOpStop).Emit(kOpReturn);
  SetCode(stopper, stop);
  EXPECT_EXIT(
      {
        SetExitOnEnd(1);
        Run(stopper);
      },
      testing::ExitedWithCode(1), "");
}

// Outer (program A) calls a built-in that runs Middle (A), whose built-in
// runs Inner (A), which ends. With a host hook the End reaches every state
// of program A: each ends when it regains control, its hook called. A
// state of another program below them goes on.
TEST_F(EvalRun, EndWithAHookEndsEveryOuterStateOfTheProgram) {
  InstallHooks(program_);
  BiSymbol* inner = Procedure("Inner");
  BiSymbol* middle = Procedure("Middle");
  PushOnce(4);
  PcodeAssembler innerCode(inner->objectNumber);
  innerCode.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpEnd).Emit(kOpReturn);
  SetCode(inner, innerCode);

  std::vector<int32_t> nestedResults;
  OnBuiltIn(kNested, [&](ValueCell*&) {
    BiSymbol* next = CurrentFrame()->procedure == middle ? inner : middle;
    nestedResults.push_back(ExecuteProcedure(next, nullptr, nullptr, nullptr, nullptr, nullptr, false));
  });
  PcodeAssembler middleCode(middle->objectNumber);
  middleCode.Emit(kOpCallBuiltIn, {kNested}).Emit(kOpCallBuiltIn, {kMark}).Emit(kOpReturn);
  SetCode(middle, middleCode);

  BiSymbol* otherProgram = Keep(NewSymbol("other", kSymbolProgram));
  BiSymbol* otherModule = Keep(NewSymbol("othermod", kSymbolModule));
  otherModule->program = otherProgram;
  BiSymbol* outer = Procedure("Outer");
  outer->module = otherModule;
  PcodeAssembler outerCode(outer->objectNumber);
  outerCode.Emit(kOpCallBuiltIn, {kNested}).Emit(kOpCallBuiltIn, {kMark}).Emit(kOpReturn);
  SetCode(outer, outerCode);

  EXPECT_EQ(Run(outer), kRunFinished);
  EXPECT_EQ(endHooks, 2);                                   // Inner's End, then Middle's
  EXPECT_EQ(nestedResults, (std::vector<int32_t>{0, 0}));  // Inner, then Middle
  EXPECT_EQ(marks, 1);                                      // Outer's mark only
}

TEST_F(EvalRun, StopCallsItsHookAndSuspendsAfterItself) {
  InstallHooks(program_);
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpStop).Emit(kOpCallBuiltIn, {kMark}).Emit(kOpReturn);
  SetCode(main, code);
  ThreadState* state = Start(main);
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunUserBreak);
  EXPECT_EQ(stopHooks, 1);
  EXPECT_TRUE(state->abortRequested);
  EXPECT_EQ(marks, 0);
  // A stepping continue after Stop breaks once at once; then the run goes on.
  EXPECT_EQ(ContinueThreadState(state, kModeStepInto), kRunBreak);
  EXPECT_EQ(marks, 0);
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunFinished);
  EXPECT_EQ(marks, 1);
  FreeThreadState(state);
}

TEST_F(EvalRun, AStateAskedToEndEndsWhenContinued) {
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallBuiltIn, {kMark}).Emit(kOpStop).Emit(kOpCallBuiltIn, {kMark});
  code.Emit(kOpReturn);
  SetCode(main, code);
  InstallHooks(program_);
  ThreadState* state = Start(main);
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunUserBreak);
  state->stepRequested = true;
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunFinished);
  EXPECT_TRUE(state->ended);
  EXPECT_EQ(state->exitCode, 0);
  EXPECT_EQ(marks, 1);
  FreeThreadState(state);
}

// The call that starts the run is its first instruction; then the loop
// Nop, Nop, Nop, Jump. The 30000th instruction is the third Nop of the
// 7500th pass: the poll comes before it runs, and the run suspends at it.
TEST_F(EvalRun, PlainInstructionsPollOncePer30000) {
  fireAt = 1;
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  AsmLabel loop = code.NewLabel();
  code.Bind(loop);
  code.Emit(kOpNop).Emit(kOpNop);
  int32_t third = code.Here();
  code.Emit(kOpNop).Emit(kOpJump, {loop});
  SetCode(main, code);
  ThreadState* state = Start(main);
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunUserBreak);
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(state->pc - state->frame->codeBase, third);
  FreeThreadState(state);
}

struct WeightCase {
  const char* name;
  int32_t opcode;
  int expectedCalls;  // calls completed before the first poll
};

// A loop of one call and a Jump, after the starting call. A built-in call
// costs 118 units and a general call 469: 29999 units pay 252 built-in
// loops (11 left) or 63 general ones (389 left); the next call cannot pay
// and leaves 1 unit, so the Jump after it polls.
TEST_F(EvalRun, CallsWeighOnTheBudget) {
  const WeightCase cases[] = {{"built-in", kOpCallBuiltIn, 253}, {"general", kOpGeneralCall, 64}};
  static int calls;
  OnBuiltIn(kPush, [](ValueCell*&) { ++calls; });
  GetEvalServices().generalCall = [](ThreadState*, int32_t* pc, ValueCell**, GeneralCallEntry*) {
    ++calls;
    return pc + 5;  // count 0, kind 5 and its flag, result type, result size
  };
  for (const WeightCase& c : cases) {
    SCOPED_TRACE(c.name);
    calls = 0;
    polls = 0;
    fireAt = 1;
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    AsmLabel loop = code.NewLabel();
    code.Bind(loop);
    if (c.opcode == kOpCallBuiltIn)
      code.Emit(kOpCallBuiltIn, {kPush});
    else
      code.Emit(kOpGeneralCall, {0, 5, 0, kTypeNone, 0});
    code.Emit(kOpJump, {loop});
    SetCode(main, code);
    EXPECT_EQ(Run(main), kRunUserBreak);
    EXPECT_EQ(calls, c.expectedCalls);
  }
}

TEST_F(EvalRun, GeneralCallWithoutTheBrokerRaises423) {
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpGeneralCall, {0, 5, 0, kTypeNone, 0}).Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), 423);
}

// The break comes when the 30000th instruction (the starting call, 29998
// Nops, then a built-in call) is fetched: it has not run, and runs once
// when the run is continued.
TEST_F(EvalRun, ABreakRunsTheInterruptedInstructionAgain) {
  fireAt = 1;
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  for (int i = 0; i < kUnitBudget - 2; ++i) code.Emit(kOpNop);
  code.Emit(kOpCallBuiltIn, {kMark}).Emit(kOpReturn);
  SetCode(main, code);
  ThreadState* state = Start(main);
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunUserBreak);
  EXPECT_EQ(marks, 0);
  EXPECT_EQ(state->pc[0], kOpCallBuiltIn);
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunFinished);
  EXPECT_EQ(marks, 1);
  FreeThreadState(state);
}

// The opcodes a fill loop of three rounds runs, from its body's first
// instruction to the one after its Next.
std::vector<int32_t> FillRounds(int32_t next) {
  const std::vector<int32_t> round{kOpLoadFrameLong, kOpToIntegerFromLong, kOpConstantInteger,
                                   kOpStoreElement1Integer, next};
  std::vector<int32_t> opcodes;
  for (int i = 0; i < 3; ++i) opcodes.insert(opcodes.end(), round.begin(), round.end());
  opcodes.push_back(kOpLoadFrameLong);
  return opcodes;
}

// Instructions the loop may run together (a constant and the arithmetic
// or comparison that takes it, a comparison and its jump, arithmetic and
// its store, a Next and the load that follows it, two locals and the
// arithmetic that takes them, a local or a by-reference parameter with a
// step by a constant or a constant comparison and jump behind it, an
// element by a Long subscript compared with a constant and the jump, the
// rounds of a loop that stores a constant into the element its counter
// names) still spend a unit each: when the 30000th instruction is one
// inside such a group, the break comes right before it, and the continued
// run gives the same value. The array is the Integer elements 0 to 7
// passed by reference, and a Long 45 follows it by reference.
TEST_F(EvalRun, ABreakInsideAGroupOfInstructionsComesAtItsInstruction) {
  struct Locals {
    int32_t counter, limit, value, array, reference;
  };
  // A fill loop, by the step in value when stepped; then the element at
  // the limit plus the counter.
  const auto emitFill = [](PcodeAssembler& code, const Locals& at, bool stepped) {
    AsmLabel body = code.NewLabel();
    code.Bind(body);
    code.Emit(kOpLoadFrameLong, {at.counter}).Emit(kOpToIntegerFromLong);
    code.Emit(kOpConstantInteger, {7}).Emit(kOpStoreElement1Integer, {1, at.array});
    if (stepped)
      code.Emit(kOpNextStepFrameLong, {at.counter, at.limit, at.value, body});
    else
      code.Emit(kOpNextFrameLong, {at.counter, at.limit, body});
    code.Emit(kOpLoadFrameLong, {at.limit}).Emit(kOpToIntegerFromLong);
    code.Emit(kOpLoadElement1Integer, {1, at.array}).Emit(kOpToLongFromInteger);
    code.Emit(kOpLoadFrameLong, {at.counter}).Emit(kOpAddLong);
  };
  struct Case {
    const char* name;
    int32_t prefixLength;         // instructions before the group
    std::vector<int32_t> group;   // the group's opcodes
    // Emits the prefix and the group; the group leaves a Long on top, or
    // jumps to jumped.
    std::function<void(PcodeAssembler&, const Locals&, AsmLabel jumped)> emit;
    int32_t expected;  // the Long left on top, or 2 when the group jumped
  };
  const std::vector<Case> cases = {
      {"constant add", 1, {kOpConstantLong, kOpAddLong},
       [](PcodeAssembler& code, const Locals&, AsmLabel) {
         code.Emit(kOpConstantLong, {40}).Emit(kOpConstantLong, {2}).Emit(kOpAddLong);
       },
       42},
      {"constant mod", 1, {kOpConstantLong, kOpModLong},
       [](PcodeAssembler& code, const Locals&, AsmLabel) {
         code.Emit(kOpConstantLong, {47}).Emit(kOpConstantLong, {5}).Emit(kOpModLong);
       },
       2},
      {"compare jump", 2, {kOpLessLong, kOpJumpIfFalseInteger},
       [](PcodeAssembler& code, const Locals&, AsmLabel jumped) {
         code.Emit(kOpConstantLong, {2}).Emit(kOpConstantLong, {5});
         code.Emit(kOpLessLong).Emit(kOpJumpIfFalseInteger, {jumped}).Emit(kOpConstantLong, {1});
       },
       1},
      {"constant compare jump", 1, {kOpConstantLong, kOpLessLong, kOpJumpIfFalseInteger},
       [](PcodeAssembler& code, const Locals&, AsmLabel jumped) {
         code.Emit(kOpConstantLong, {7}).Emit(kOpConstantLong, {5});
         code.Emit(kOpLessLong).Emit(kOpJumpIfFalseInteger, {jumped}).Emit(kOpConstantLong, {1});
       },
       2},
      {"multiply store", 3, {kOpMultiplyLong, kOpStoreFrameLong},
       [](PcodeAssembler& code, const Locals& at, AsmLabel) {
         code.Emit(kOpConstantLong, {6}).Emit(kOpConstantLong, {7}).Emit(kOpConstantLong, {9});
         code.Emit(kOpMultiplyLong).Emit(kOpStoreFrameLong, {at.value});
         code.Emit(kOpLoadFrameLong, {at.value}).Emit(kOpAddLong);
       },
       69},
      {"next load", 3, {kOpNextFrameLong, kOpLoadFrameLong},
       [](PcodeAssembler& code, const Locals& at, AsmLabel) {
         code.Emit(kOpSetFrameLong, {at.counter, 1}).Emit(kOpSetFrameLong, {at.limit, 5});
         code.Emit(kOpSetFrameLong, {at.value, 42});
         AsmLabel body = code.NewLabel();
         code.Emit(kOpNextFrameLong, {at.counter, at.limit, body});
         code.Bind(body);
         code.Emit(kOpLoadFrameLong, {at.value});
       },
       42},
      {"local step", 1, {kOpLoadFrameLong, kOpSubtractImmediateLong},
       [](PcodeAssembler& code, const Locals& at, AsmLabel) {
         code.Emit(kOpSetFrameLong, {at.value, 45}).Emit(kOpLoadFrameLong, {at.value});
         code.Emit(kOpSubtractImmediateLong, {3});
       },
       42},
      {"reference step", 0, {kOpLoadRefLong, kOpAddImmediateLong},
       [](PcodeAssembler& code, const Locals& at, AsmLabel) {
         code.Emit(kOpLoadRefLong, {at.reference, 0}).Emit(kOpAddImmediateLong, {4});
       },
       49},
      {"local constant compare jump", 1,
       {kOpLoadFrameLong, kOpConstantLong, kOpLessLong, kOpJumpIfFalseInteger},
       [](PcodeAssembler& code, const Locals& at, AsmLabel jumped) {
         code.Emit(kOpSetFrameLong, {at.value, 7}).Emit(kOpLoadFrameLong, {at.value});
         code.Emit(kOpConstantLong, {5}).Emit(kOpLessLong);
         code.Emit(kOpJumpIfFalseInteger, {jumped}).Emit(kOpConstantLong, {1});
       },
       2},
      {"reference constant compare jump", 0,
       {kOpLoadRefLong, kOpConstantLong, kOpGreaterLong, kOpJumpIfFalseInteger},
       [](PcodeAssembler& code, const Locals& at, AsmLabel jumped) {
         code.Emit(kOpLoadRefLong, {at.reference, 0}).Emit(kOpConstantLong, {5}).Emit(kOpGreaterLong);
         code.Emit(kOpJumpIfFalseInteger, {jumped}).Emit(kOpConstantLong, {1});
       },
       1},
      {"local copy", 1, {kOpLoadFrameLong, kOpStoreFrameLong},
       [](PcodeAssembler& code, const Locals& at, AsmLabel) {
         code.Emit(kOpSetFrameLong, {at.value, 42}).Emit(kOpLoadFrameLong, {at.value});
         code.Emit(kOpStoreFrameLong, {at.counter}).Emit(kOpLoadFrameLong, {at.counter});
       },
       42},
      {"reference copy", 0, {kOpLoadRefLong, kOpStoreFrameLong},
       [](PcodeAssembler& code, const Locals& at, AsmLabel) {
         code.Emit(kOpLoadRefLong, {at.reference, 0}).Emit(kOpStoreFrameLong, {at.value});
         code.Emit(kOpLoadFrameLong, {at.value});
       },
       45},
      // These return before the value the others leave is taken.
      {"jump to return", 0, {kOpJump, kOpReturn},
       [](PcodeAssembler& code, const Locals&, AsmLabel) {
         AsmLabel end = code.NewLabel();
         code.Emit(kOpJump, {end}).Emit(kOpNop);
         code.Bind(end);
         code.Emit(kOpReturn);
       },
       0},
      {"statement end return", 0, {kOpStatementEnd, kOpReturn},
       [](PcodeAssembler& code, const Locals&, AsmLabel) { code.Emit(kOpStatementEnd).Emit(kOpReturn); },
       0},
      // These groups end with the instruction after them, where the break
      // comes when the group ran as one.
      {"locals multiply", 2, {kOpLoadFrameLong, kOpLoadFrameLong, kOpMultiplyLong, kOpCallBuiltIn},
       [](PcodeAssembler& code, const Locals& at, AsmLabel) {
         code.Emit(kOpSetFrameLong, {at.counter, 6}).Emit(kOpSetFrameLong, {at.value, 7});
         code.Emit(kOpLoadFrameLong, {at.counter}).Emit(kOpLoadFrameLong, {at.value});
         code.Emit(kOpMultiplyLong);
       },
       42},
      {"element compare jump", 2,
       {kOpToIntegerFromLong, kOpLoadElement1Integer, kOpConstantInteger, kOpEqualInteger,
        kOpJumpIfFalseInteger, kOpConstantLong},
       [](PcodeAssembler& code, const Locals& at, AsmLabel jumped) {
         code.Emit(kOpSetFrameLong, {at.counter, 2}).Emit(kOpLoadFrameLong, {at.counter});
         code.Emit(kOpToIntegerFromLong).Emit(kOpLoadElement1Integer, {1, at.array});
         code.Emit(kOpConstantInteger, {0}).Emit(kOpEqualInteger);
         code.Emit(kOpJumpIfFalseInteger, {jumped}).Emit(kOpConstantLong, {1});
       },
       1},
      {"element compare jump taken", 2,
       {kOpToIntegerFromLong, kOpLoadElement1Integer, kOpConstantInteger, kOpGreaterInteger,
        kOpJumpIfFalseInteger, kOpCallBuiltIn},
       [](PcodeAssembler& code, const Locals& at, AsmLabel jumped) {
         code.Emit(kOpSetFrameLong, {at.counter, 7}).Emit(kOpLoadFrameLong, {at.counter});
         code.Emit(kOpToIntegerFromLong).Emit(kOpLoadElement1Integer, {1, at.array});
         code.Emit(kOpConstantInteger, {0}).Emit(kOpGreaterInteger);
         code.Emit(kOpJumpIfFalseInteger, {jumped}).Emit(kOpConstantLong, {1});
       },
       2},
      // Rounds for 1, 2 and 3: element 3 (7) plus the counter (4).
      {"fill rounds", 2, FillRounds(kOpNextFrameLong),
       [emitFill](PcodeAssembler& code, const Locals& at, AsmLabel) {
         code.Emit(kOpSetFrameLong, {at.counter, 1}).Emit(kOpSetFrameLong, {at.limit, 3});
         emitFill(code, at, false);
       },
       11},
      // By 2 from 1 to 5: element 5 (7) plus the counter (7).
      {"stepped fill rounds", 3, FillRounds(kOpNextStepFrameLong),
       [emitFill](PcodeAssembler& code, const Locals& at, AsmLabel) {
         code.Emit(kOpSetFrameLong, {at.counter, 1}).Emit(kOpSetFrameLong, {at.limit, 5});
         code.Emit(kOpSetFrameLong, {at.value, 2});
         emitFill(code, at, true);
       },
       14},
  };
  static int16_t elements[8];
  ArrayBound bound{0, 8};
  ArrayDescriptor array{};
  array.dimensionCount = 1;
  array.elementSize = sizeof(int16_t);
  array.dataSize = sizeof elements;
  array.data = elements;
  array.bounds = &bound;
  static int32_t seen = 0;
  static int32_t referenced;
  OnBuiltIn(kPush, [](ValueCell*& top) { seen = (--top)->longValue; });
  OnBuiltIn(kMark, [](ValueCell*&) { seen = 2; });
  for (const Case& c : cases) {
    for (size_t at = 1; at < c.group.size(); ++at) {
      SCOPED_TRACE(std::string(c.name) + ", break at " + std::to_string(at));
      polls = 0;
      fireAt = 1;
      seen = 0;
      std::memset(elements, 0, sizeof elements);
      BiSymbol* main = Procedure("Main");
      Locals locals{};
      locals.array = Offset(Parameter(main, kTypeInteger, true));
      locals.reference = Offset(Parameter(main, kTypeLong, true));
      referenced = 45;
      for (int32_t* offset : {&locals.counter, &locals.limit, &locals.value}) {
        BiSymbol* local = Keep(NewSymbol("v", kSymbolVariable));
        local->typeCode = kTypeLong;
        local->size = BuiltinTypeLayout(kTypeLong).size;
        local->storageClass = kStorageFrame;
        local->flags = kFlagDefined;
        AllocateFrameSlot(local, main, false, false);
        *offset = Offset(local);
      }
      PcodeAssembler code(main->objectNumber);
      // The entry is the first instruction; the group's instruction number
      // at is the 30000th.
      const int32_t nops = kUnitBudget - 2 - c.prefixLength - static_cast<int32_t>(at);
      for (int32_t i = 0; i < nops; ++i) code.Emit(kOpNop);
      AsmLabel jumped = code.NewLabel();
      c.emit(code, locals, jumped);
      code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpReturn);
      code.Bind(jumped);
      code.Emit(kOpCallBuiltIn, {kMark}).Emit(kOpReturn);
      SetCode(main, code);
      ThreadState* state = Start(main, {&array, &referenced});
      EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunUserBreak);
      EXPECT_EQ(state->pc[0], c.group[at]);
      EXPECT_EQ(seen, 0);
      EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunFinished);
      EXPECT_EQ(seen, c.expected);
      FreeThreadState(state);
    }
  }
}

// The default poller answers the process-wide break flag, once.
TEST_F(EvalRun, TheBreakFlagSuspendsTheRunOnce) {
  SetBreakPoller(nullptr);
  OnBuiltIn(kPush, [](ValueCell*&) {
    if (++marks == 1) RequestUserBreak();
  });
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  AsmLabel loop = code.NewLabel();
  code.Bind(loop);
  code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpJump, {loop});
  SetCode(main, code);
  ThreadState* state = Start(main);
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunUserBreak);
  EXPECT_EQ(marks, 253);
  EXPECT_FALSE(PollUserBreak());
  FreeThreadState(state);
  SetBreakPoller(CountingPoller);
}

}  // namespace
