/*
 * Checks the interpreter's control flow by assembling small procedures, running them and looking
 * at two things: the result of the run, which is 0 or an error number, and the order in which
 * marks were reached. Built-in calls connect the p-code to the test: one slot runs an action that
 * typically puts operands on the stack, ten others append a mark to the trace. Tests that loop
 * over a table replace the push action or let it read the current case, and clear the trace where
 * they compare it, since both outlive a single run.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/bievbreak.h"
#include "tests/interpreter/evalloop_fixture.h"
#include "values/bivariant.h"

// The evaluation loop on hand-assembled p-code: jumps, GoSub and Return,
// On GoTo and On GoSub, Error, For-loop entry tests, unhandled errors and
// opcodes the loop leaves to handlers.

namespace {

// The action receives the stack top by reference: it pushes by filling the cell at top and moving
// top up, and pops by moving it down.
constexpr int32_t kPush = 1;        // built-in slot whose action a test gives
constexpr int32_t kMarkSlot = 20;   // slots 20 to 29 trace 0 to 9

class EvalLoop : public EvalLoopTest {
protected:
  void SetUp() override {
    EvalLoopTest::SetUp();
    // The actions leave the stack alone, so a mark can be placed between two instructions without
    // disturbing their operands.
    for (int32_t mark = 0; mark < 10; ++mark)
      OnBuiltIn(kMarkSlot + mark, [this, mark](ValueCell*&) { trace.push_back(mark); });
  }

  // Valid for marks 0 to 9, the slots SetUp fills: mark 3 becomes a call to slot 23.
  static void Mark(PcodeAssembler& code, int32_t mark) {
    code.Emit(kOpCallBuiltIn, {kMarkSlot + mark});
  }

  // Pushes one value at each call of the slot, not just at the first. The number is captured by
  // copy, so the action does not depend on the caller's variable.
  void PushOnce(int16_t value) {
    OnBuiltIn(kPush, [value](ValueCell*& top) { PushInteger(top, value); });
  }

  std::vector<int32_t> trace;
};

// The 32-bit value is stored whatever the type tag says, so a case can also use a VARIANT as a
// plain carrier for a raw Integer or Long.
VARIANT Var(VARTYPE vt, int32_t value) {
  VARIANT v{};
  v.vt = vt;
  v.lVal = value;
  return v;
}

TEST_F(EvalLoop, CountedLoopRunsItsBodyUntilTheTestFails) {
  BiSymbol* main = Procedure("Main");
  int count = 0;
  // Calls 1 to 5 push -1 and the sixth pushes 0, which gives five passes through the body and then
  // the exit.
  OnBuiltIn(kPush, [&count](ValueCell*& top) { PushInteger(top, ++count <= 5 ? -1 : 0); });
  PcodeAssembler code(main->objectNumber);
  AsmLabel loop = code.NewLabel();
  AsmLabel done = code.NewLabel();
  // The label stands before the push, so the condition is fetched anew on each pass.
  code.Bind(loop);
  code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpJumpIfFalseInteger, {done});
  Mark(code, 1);
  code.Emit(kOpJump, {loop});
  code.Bind(done);
  Mark(code, 2);
  code.Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), kRunFinished);
  EXPECT_EQ(trace, (std::vector<int32_t>{1, 1, 1, 1, 1, 2}));
}

struct JumpCase {
  const char* name;
  int32_t opcode;
  VARIANT value;  // the Variant pushed, or its lVal as the Integer or Long
  bool jumps;
};

// The operand width matters: 65536 has its low 16 bits clear, so the Integer test sees 0 and the
// Long test a nonzero value, while 0xFFFF is the Integer -1. Null counts as not true, so "if
// false" jumps on it and "if true" does not.
TEST_F(EvalLoop, ConditionalJumpsTestTheirOperandType) {
  const JumpCase cases[] = {
      {"Variant 5, if true", kOpJumpIfTrueVariant, Var(VT_I2, 5), true},
      {"Variant Empty, if true", kOpJumpIfTrueVariant, Var(VT_EMPTY, 0), false},
      {"Variant Null, if true", kOpJumpIfTrueVariant, Var(VT_NULL, 0), false},
      {"Variant Null, if false", kOpJumpIfFalseVariant, Var(VT_NULL, 0), true},
      {"Variant 0, if false", kOpJumpIfFalseVariant, Var(VT_I4, 0), true},
      {"Integer -1, if true", kOpJumpIfTrueInteger, Var(VT_EMPTY, 0xFFFF), true},
      {"Integer 0, if true", kOpJumpIfTrueInteger, Var(VT_EMPTY, 0), false},
      {"Integer reads 16 bits", kOpJumpIfFalseInteger, Var(VT_EMPTY, 65536), true},
      {"Long 65536, if true", kOpJumpIfTrueLong, Var(VT_EMPTY, 65536), true},
      {"Long 0, if false", kOpJumpIfFalseLong, Var(VT_EMPTY, 0), true},
      {"Long 1, if false", kOpJumpIfFalseLong, Var(VT_EMPTY, 1), false},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    bool variant = c.opcode == kOpJumpIfTrueVariant || c.opcode == kOpJumpIfFalseVariant;
    // Typed cases write all 32 bits even for the Integer opcodes; that is what lets the 65536 row
    // show that the upper half is ignored. The case is captured by reference, which holds because
    // the run ends within the same pass of the loop.
    OnBuiltIn(kPush, [&c, variant](ValueCell*& top) {
      *top = {};
      if (variant)
        top->variant = c.value;
      else
        top->longValue = c.value.lVal;
      ++top;
    });
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    AsmLabel taken = code.NewLabel();
    // Both paths end in their own Return, so a run leaves exactly one mark: 0 when it falls
    // through, 1 when it jumps.
    code.Emit(kOpCallBuiltIn, {kPush}).Emit(c.opcode, {taken});
    Mark(code, 0);
    code.Emit(kOpReturn);
    code.Bind(taken);
    Mark(code, 1);
    code.Emit(kOpReturn);
    SetCode(main, code);
    EXPECT_EQ(Run(main), kRunFinished);
    EXPECT_EQ(trace, std::vector<int32_t>{c.jumps ? 1 : 0});
  }
}

// Main: GoSub A; mark 2; GoSub A; mark 4.  A: mark 1; GoSub B; Return.
// B: mark 3; Return.
TEST_F(EvalLoop, GoSubReturnsAfterItsMarkerAndNests) {
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  AsmLabel a = code.NewLabel();
  AsmLabel b = code.NewLabel();
  // The 16 after the label is the marker word behind which the subroutine's Return goes on. Each
  // call of A yields 1 and 3, so the trace reads 1, 3, 2 for the first call and 1, 3, 4 for the
  // second.
  code.Emit(kOpGoSub, {a, 16});
  Mark(code, 2);
  code.Emit(kOpGoSub, {a, 16});
  Mark(code, 4);
  // Keeps Main from running on into A, whose Return would then have no GoSub record to follow.
  code.Emit(kOpReturn);
  code.Bind(a);
  Mark(code, 1);
  code.Emit(kOpGoSub, {b, 16});
  code.Emit(kOpGoSubReturn);
  code.Bind(b);
  Mark(code, 3);
  code.Emit(kOpGoSubReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), kRunFinished);
  EXPECT_EQ(trace, (std::vector<int32_t>{1, 3, 2, 1, 3, 4}));
}

// Argument cells lie where a GoSub record would; they are never taken for one.
TEST_F(EvalLoop, ReturnWithoutGoSubRaises3) {
  for (int arguments = 0; arguments <= 2; ++arguments) {
    SCOPED_TRACE(arguments);
    BiSymbol* main = Procedure("Main");
    std::vector<void*> values;
    // The arguments hold 16, the same number as the GoSub marker, to make them as easy as possible
    // to mistake for a record.
    int32_t longs[2] = {16, 16};
    for (int i = 0; i < arguments; ++i) {
      Parameter(main, kTypeLong, false);
      values.push_back(&longs[i]);
    }
    PcodeAssembler code(main->objectNumber);
    code.Emit(kOpGoSubReturn).Emit(kOpReturn);
    SetCode(main, code);
    EXPECT_EQ(Run(main, values), 3);
  }
}

// A GoSub record is checked before Return follows it.
TEST_F(EvalLoop, ReturnRefusesADamagedGoSubRecord) {
  int32_t outside = 16;
  for (int damage = 0; damage < 3; ++damage) {
    SCOPED_TRACE(damage);
    BiSymbol* main = Procedure("Main");
    // The action runs inside the subroutine, when the record is on top of the stack: the return
    // address in the top cell and the link to the earlier record in the cell below.
    OnBuiltIn(kPush, [damage, &outside](ValueCell*& top) {
      CallFrame* frame = CurrentFrame();
      if (damage == 0) top[-1].address = frame->codeBase + 1;  // a word that is not 16
      // The variable does hold 16, so a check of the marker alone would pass; the address has to
      // be refused because it lies outside the procedure's code.
      if (damage == 1) top[-1].address = &outside;             // a 16 outside the code
      if (damage == 2) top[-2].integer = 5000;                 // a chain above the record
    });
    PcodeAssembler code(main->objectNumber);
    AsmLabel sub = code.NewLabel();
    code.Emit(kOpGoSub, {sub, 16}).Emit(kOpReturn);
    code.Bind(sub);
    code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpGoSubReturn);
    SetCode(main, code);
    EXPECT_EQ(Run(main), 3);
  }
}

TEST_F(EvalLoop, EndlessGoSubRunsOutOfStackWith28) {
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  AsmLabel sub = code.NewLabel();
  // The label is bound to the GoSub itself, so each jump adds another record and none is ever
  // removed until the stack is used up.
  code.Bind(sub);
  code.Emit(kOpGoSub, {sub, 16}).Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), 28);
}

// An empty trace goes with the error cases, where the run stops before any mark.
struct OnCase {
  int16_t index;
  int32_t result;
  std::vector<int32_t> trace;
};

// On i GoTo One, Two: mark 9 after the list, 1 at One, 2 at Two.
TEST_F(EvalLoop, OnGoToTakesTheIndexedLabelOrGoesOn) {
  // Index 0 and indexes beyond the list, up to 255, go on behind it; 256 and -1 lie outside the
  // accepted range and raise 5.
  const OnCase cases[] = {
      {0, 0, {9}}, {1, 0, {1}}, {2, 0, {2}}, {3, 0, {9}}, {255, 0, {9}}, {256, 5, {}}, {-1, 5, {}},
  };
  for (const OnCase& c : cases) {
    SCOPED_TRACE(c.index);
    trace.clear();
    PushOnce(c.index);
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    AsmLabel one = code.NewLabel();
    AsmLabel two = code.NewLabel();
    // The first operand is the number of labels that follow, so it must agree with the list.
    code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpOnGoTo, {2, one, two});
    Mark(code, 9);
    code.Emit(kOpReturn);
    code.Bind(one);
    Mark(code, 1);
    code.Emit(kOpReturn);
    code.Bind(two);
    Mark(code, 2);
    code.Emit(kOpReturn);
    SetCode(main, code);
    EXPECT_EQ(Run(main), c.result);
    EXPECT_EQ(trace, c.trace);
  }
}

// On i GoSub One, Two: the subroutine returns after the list's marker,
// where mark 9 follows.
TEST_F(EvalLoop, OnGoSubReturnsAfterTheList) {
  const OnCase cases[] = {{0, 0, {9}}, {2, 0, {2, 9}}, {3, 0, {9}}, {256, 5, {}}};
  for (const OnCase& c : cases) {
    SCOPED_TRACE(c.index);
    trace.clear();
    PushOnce(c.index);
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    AsmLabel one = code.NewLabel();
    AsmLabel two = code.NewLabel();
    // The marker comes after the last label, so the return address lies behind the whole list.
    // With index 2 the trace is 2 and then 9; with 0 or 3 no subroutine runs and just 9 remains.
    code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpOnGoSub, {2, one, two, 16});
    Mark(code, 9);
    code.Emit(kOpReturn);
    code.Bind(one);
    Mark(code, 1);
    code.Emit(kOpGoSubReturn);
    code.Bind(two);
    Mark(code, 2);
    code.Emit(kOpGoSubReturn);
    SetCode(main, code);
    EXPECT_EQ(Run(main), c.result);
    EXPECT_EQ(trace, c.trace);
  }
}

TEST_F(EvalLoop, ErrorStatementRaisesItsNumberAbove0) {
  // Numbers above 0 are raised as they are; 0 and -3 cannot be raised and turn into error 5.
  const std::pair<int16_t, int32_t> cases[] = {{7, 7}, {1, 1}, {0, 5}, {-3, 5}};
  for (const auto& [number, raised] : cases) {
    SCOPED_TRACE(number);
    PushOnce(number);
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpError).Emit(kOpReturn);
    SetCode(main, code);
    EXPECT_EQ(Run(main), raised);
  }
}

// An unhandled error stops the run at the failing instruction, reported
// with the line of its statement.
TEST_F(EvalLoop, UnhandledErrorIsReportedAndStopsAtTheInstruction) {
  PushOnce(11);
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Line(10);
  Mark(code, 1);
  code.Line(20);
  code.Emit(kOpCallBuiltIn, {kPush});
  // Taken before the instruction is emitted, so it is the offset of the opcode that will fail.
  int32_t failing = code.Here();
  code.Emit(kOpError);
  code.Line(30);
  Mark(code, 2);
  code.Emit(kOpReturn);
  SetCode(main, code);
  // Run is not used here because the thread state has to be inspected after the stop; the test
  // then has to free it itself.
  ThreadState* state = Start(main);
  EXPECT_EQ(ContinueThreadState(state, kModeRun), 11);
  // The program counter must still point at the failing opcode, not behind it.
  EXPECT_EQ(state->pc - state->frame->codeBase, failing);
  EXPECT_EQ(trace, std::vector<int32_t>{1});
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].number, 11);
  EXPECT_EQ(reported_[0].line, 20);
  FreeThreadState(state);
}

TEST_F(EvalLoop, OpcodeWithoutHandlerRaises51) {
  BiSymbol* main = Procedure("Main");
  // 28 is no opcode at all, nor are the numbers outside 1..kOpcodeMax (the
  // loop's handler table must not be read past either end); 242 (an
  // internal 32-bit constant, which the loop leaves to a handler) has its
  // handler removed.
  SetInstructionHandler(kOpConstantInt32, nullptr);
  for (int32_t opcode : {28, 242, 0, -1, kOpcodeMax + 1, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(opcode);
    // The words are written by hand so that numbers that are no opcodes can stand in the place of
    // an instruction.
    std::vector<int32_t> words = {kOpProcedureEntry, 0, main->objectNumber, opcode, 0, kOpReturn};
    main->kindWords.procedure.code = PcodeAssembler::MakeCodeBlock(words, {}, 8);
    EXPECT_EQ(Run(main), 51);
    // The block belongs to the test. The pointer is cleared along with it so that the procedure
    // does not keep the address of freed memory.
    PcodeAssembler::FreeCodeBlock(main->kindWords.procedure.code);
    main->kindWords.procedure.code = nullptr;
  }
}

TEST_F(EvalLoop, InstalledHandlerRunsItsOpcode) {
  // A handler finds pc at its first operand and must move it past what it reads, or the loop would
  // take the operand 1234 for the next opcode. Likewise it has to leave top above the cell it
  // pushed.
  SetInstructionHandler(kOpConstantInt32, [](EvalRegisters& r) {
    *r.top = {};
    (r.top++)->integer = static_cast<int16_t>(*r.pc++);
    return true;
  });
  int16_t seen = 0;
  OnBuiltIn(kPush, [&seen](ValueCell*& top) { seen = (--top)->integer; });
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpConstantInt32, {1234}).Emit(kOpCallBuiltIn, {kPush}).Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), kRunFinished);
  // The handler is set outside the fixture's own members, so it is removed here before it can
  // reach another test.
  SetInstructionHandler(kOpConstantInt32, nullptr);
  EXPECT_EQ(seen, 1234);
}

struct ForCase {
  const char* name;
  int32_t type;
  VARIANT counter;
  VARIANT limit;
  VARIANT step;
  int32_t result;  // 0 run or skipped; else the error
  // Has meaning just when result is 0; an error ends the run before either mark.
  bool runs;
};

VARIANT Num(VARTYPE vt, double value) {
  VARIANT v{};
  v.vt = vt;
  switch (vt) {
    case VT_I2: v.iVal = static_cast<int16_t>(value); break;
    case VT_I4: v.lVal = static_cast<int32_t>(value); break;
    case VT_R8: v.dblVal = value; break;
    // The product is truncated, not rounded, which is exact for the amounts used here, such as
    // -0.5 giving -5000.
    case VT_CY: v.cyVal = static_cast<int64_t>(value * 10000); break;
    default: break;
  }
  return v;
}

// The entry test pops counter, limit and step; the body marks 1, the
// skipped loop goes to mark 2.
TEST_F(EvalLoop, ForEntryTestRunsTheBodyByTheStepsSign) {
  // With a positive step the loop is entered while the counter is not above the limit: 1 to 5
  // runs, 6 to 5 is skipped. With a negative step it must not be below: Currency 2 to 1 runs, 0 to
  // 1 is skipped. Equal values enter, and step 0 enters even from 7 to 1. A Null limit or a
  // Boolean step raises 13.
  const ForCase cases[] = {
      {"Integer up", kTypeInteger, Num(VT_I2, 1), Num(VT_I2, 5), Num(VT_I2, 1), 0, true},
      {"Integer past", kTypeInteger, Num(VT_I2, 6), Num(VT_I2, 5), Num(VT_I2, 1), 0, false},
      {"Integer down", kTypeInteger, Num(VT_I2, 5), Num(VT_I2, 1), Num(VT_I2, -1), 0, true},
      {"Integer equal", kTypeInteger, Num(VT_I2, 3), Num(VT_I2, 3), Num(VT_I2, -1), 0, true},
      {"Long step 0 runs", kTypeLong, Num(VT_I4, 7), Num(VT_I4, 1), Num(VT_I4, 0), 0, true},
      {"Double past", kTypeDouble, Num(VT_R8, 1.5), Num(VT_R8, 1.0), Num(VT_R8, 0.5), 0, false},
      {"Currency down", kTypeCurrency, Num(VT_CY, 2), Num(VT_CY, 1), Num(VT_CY, -0.5), 0, true},
      {"Currency past", kTypeCurrency, Num(VT_CY, 0), Num(VT_CY, 1), Num(VT_CY, -1), 0, false},
      {"Variant Empty is 0", kTypeVariant, Num(VT_EMPTY, 0), Num(VT_I2, 0), Num(VT_I2, 1), 0,
       true},
      {"Variant past", kTypeVariant, Num(VT_I2, 2), Num(VT_R8, 1.5), Num(VT_I4, 1), 0, false},
      {"Variant Null", kTypeVariant, Num(VT_I2, 2), Num(VT_NULL, 0), Num(VT_I2, 1), 13, false},
      {"Variant Boolean", kTypeVariant, Num(VT_I2, 2), Num(VT_I2, 3), Var(VT_BOOL, -1), 13,
       false},
  };
  for (const ForCase& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    OnBuiltIn(kPush, [&c](ValueCell*& top) {
      // The order is fixed by the entry test, which expects the step on top, the limit below it
      // and the counter at the bottom.
      for (const VARIANT* value : {&c.counter, &c.limit, &c.step}) {
        *top = {};
        if (c.type == kTypeVariant)
          top->variant = *value;
        else
          top->currency = value->cyVal;  // the value bytes, whatever the type
        ++top;
      }
    });
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    AsmLabel skip = code.NewLabel();
    code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpForTest, {c.type, skip});
    Mark(code, 1);
    code.Emit(kOpReturn);
    code.Bind(skip);
    Mark(code, 2);
    code.Emit(kOpReturn);
    SetCode(main, code);
    EXPECT_EQ(Run(main), c.result);
    if (c.result == 0) {
      EXPECT_EQ(trace, std::vector<int32_t>{c.runs ? 1 : 2});
    }
  }
}

TEST_F(EvalLoop, NullCheckAndObjectWrapping) {
  // 697 refuses Null; 854 wraps an object reference that 855 unwraps; 855
  // refuses any other Variant (and clears it).
  ObjectRef* object = reinterpret_cast<ObjectRef*>(0x1000);
  // Steps 0 and 2 stop with an error before the second action runs, so step 1 alone sets this and
  // the check after the loop sees its result.
  ObjectRef* unwrapped = nullptr;
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    OnBuiltIn(kPush, [step, object](ValueCell*& top) {
      *top = {};
      if (step == 0) top->variant = Var(VT_NULL, 0);
      if (step == 1) top->object = object;
      if (step == 2) {
        top->variant.vt = VT_BSTR;
        top->variant.bstrVal = SysAllocString(u"text");
      }
      ++top;
    });
    OnBuiltIn(kPush + 1, [&unwrapped](ValueCell*& top) { unwrapped = (--top)->object; });
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    code.Emit(kOpCallBuiltIn, {kPush});
    // Step 0 fails here with 94 and never reaches the unwrapping; step 2 adds no instruction of
    // its own, so its string goes straight to the unwrapping and is refused with 420.
    if (step == 0) code.Emit(kOpCheckNull);
    if (step == 1) code.Emit(kOpWrapObject);
    code.Emit(kOpUnwrapObject).Emit(kOpCallBuiltIn, {kPush + 1}).Emit(kOpReturn);
    SetCode(main, code);
    EXPECT_EQ(Run(main), step == 0 ? 94 : step == 1 ? 0 : 420);
  }
  EXPECT_EQ(unwrapped, object);
}

}  // namespace
