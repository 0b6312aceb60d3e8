#include <vector>

#include "interpreter/bieverr.h"
#include "tests/interpreter/caller_with_handler.h"

// Run-time error recovery on hand-assembled p-code: every On Error and
// Resume form, Err and Erl, handlers in callers, Exit inside a handler,
// and the errors of Resume and of a return inside a handler.

namespace {

constexpr int32_t kPush = 1;       // pushes the Integer a test gives
constexpr int32_t kRaise = 2;      // raises kRaised while raises are left
constexpr int32_t kSetErr = 3;     // the assignment to Err of the value a test gives
constexpr int32_t kRaised = 11;

// A mark and what Err and Erl said when it ran.
struct Seen {
  int32_t mark;
  int32_t err;
  int32_t erl;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "{" << seen.mark << ", " << seen.err << ", " << seen.erl << "}";
}

class ErrorRecovery : public CallerWithHandlerTest {
protected:
  void SetUp() override {
    CallerWithHandlerTest::SetUp();
    InstallErrorRecovery();
    trace.clear();
    raises = 1;
    for (int32_t mark = 0; mark < 10; ++mark)
      OnBuiltIn(kMarkSlot + mark, [mark](ValueCell*&) {
        trace.push_back({mark, ZbiBuiltIn_Err(), ZbiBuiltIn_Erl()});
      });
    OnBuiltIn(kRaise, [](ValueCell*&) {
      if (raises-- > 0) RaiseError(kRaised);
    });
  }

  // Sub: line 100 sets On Error GoTo its handler when asked (two Nops in
  // its place otherwise, so that the code keeps its layout), line 110 marks
  // 3 and raises, line 120 marks 4; the handler (line 130) marks 5 and
  // exits unless it falls through; line 140 returns.
  BiSymbol* MakeRaisingSub(const char* name, bool handler, bool fallThrough = false) {
    BiSymbol* sub = Procedure(name);
    PcodeAssembler code(sub->objectNumber);
    AsmLabel onError = code.NewLabel();
    AsmLabel end = code.NewLabel();
    code.Line(100);
    if (handler)
      code.Emit(kOpOnError, {onError});
    else
      code.Emit(kOpNop).Emit(kOpNop);
    code.Line(110);
    Mark(code, 3);
    code.Emit(kOpCallBuiltIn, {kRaise});
    code.Line(120);
    Mark(code, 4);
    code.Emit(kOpJump, {end});
    code.Bind(onError);
    code.Line(130);
    Mark(code, 5);
    if (!fallThrough) code.Emit(kOpExitJump, {end});
    code.Bind(end);
    code.Line(140);
    code.Emit(kOpReturn);
    SetCode(sub, code);
    return sub;
  }

  void PushOnce(int16_t value) {
    OnBuiltIn(kPush, [value](ValueCell*& top) { PushInteger(top, value); });
  }

  void ExpectReported(int32_t number, int32_t line) {
    ASSERT_EQ(reported_.size(), 1u);
    EXPECT_EQ(reported_[0].number, number);
    EXPECT_EQ(reported_[0].line, line);
  }

  static inline std::vector<Seen> trace;
  static inline int raises = 0;
};

// How a handler ends.
enum HandlerEnd { kEndResumeNext, kEndResume, kEndResumeLabel, kEndExit, kEndFallThrough };

struct RecoveryCase {
  const char* name;
  int32_t onError;  // -2, -1, or 0 for On Error GoTo the handler
  HandlerEnd end;
  int32_t result;
  std::vector<Seen> trace;
};

// Line 10 sets On Error; line 20 marks 0 and fails once; line 30 marks 1;
// the handler at line 50 marks 2 and ends as the case says; line 60
// returns.
TEST_F(ErrorRecovery, OnErrorAndResumeForms) {
  const RecoveryCase cases[] = {
      {"GoTo, Resume Next", 0, kEndResumeNext, 0, {{0, 0, 0}, {2, 11, 20}, {1, 0, 20}}},
      {"GoTo, Resume", 0, kEndResume, 0, {{0, 0, 0}, {2, 11, 20}, {0, 0, 20}, {1, 0, 20}}},
      {"GoTo, Resume label", 0, kEndResumeLabel, 0, {{0, 0, 0}, {2, 11, 20}, {1, 0, 20}}},
      {"GoTo, Exit", 0, kEndExit, 0, {{0, 0, 0}, {2, 11, 20}}},
      {"GoTo, no Resume", 0, kEndFallThrough, 19, {{0, 0, 0}, {2, 11, 20}}},
      {"Resume Next mode", kResumeNext, kEndResumeNext, 0, {{0, 0, 0}, {1, 11, 20}}},
      {"GoTo 0", kGoToNone, kEndResumeNext, kRaised, {{0, 0, 0}}},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    reported_.clear();
    raises = 1;
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    AsmLabel handler = code.NewLabel();
    AsmLabel after = code.NewLabel();
    AsmLabel end = code.NewLabel();
    code.Line(10);
    if (c.onError == 0)
      code.Emit(kOpOnError, {handler});
    else
      code.Emit(kOpOnError, {c.onError});
    code.Line(20);
    Mark(code, 0);
    code.Emit(kOpCallBuiltIn, {kRaise});
    code.Bind(after);
    code.Line(30);
    Mark(code, 1);
    code.Line(40);
    code.Emit(kOpJump, {end});
    code.Bind(handler);
    code.Line(50);
    Mark(code, 2);
    switch (c.end) {
      case kEndResumeNext: code.Emit(kOpResume, {kResumeNext}); break;
      case kEndResume: code.Emit(kOpResume, {kResumeStatement}); break;
      case kEndResumeLabel: code.Emit(kOpResume, {after}); break;
      case kEndExit: code.Emit(kOpExitJump, {end}); break;
      case kEndFallThrough: break;
    }
    code.Bind(end);
    code.Line(60);
    code.Emit(kOpReturn);
    SetCode(main, code);
    EXPECT_EQ(Run(main), c.result);
    EXPECT_EQ(trace, c.trace);
    if (c.result == 19) ExpectReported(19, 60);  // the return's own line
    if (c.result == kRaised) ExpectReported(kRaised, 20);
  }
}

// Error n raises n; 0 and below raise 5. Err = n sets the number without
// raising; a negative one raises 5.
TEST_F(ErrorRecovery, ErrorStatementAndAssignmentToErr) {
  struct Case {
    int32_t slot;
    int16_t value;
    int32_t err;
  };
  const Case cases[] = {{kPush, 7, 7}, {kPush, 0, 5}, {kPush, -3, 5}, {kSetErr, 9, 9},
                        {kSetErr, -1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slot << " " << c.value);
    trace.clear();
    PushOnce(c.value);
    OnBuiltIn(kSetErr, [value = c.value](ValueCell*&) { ZbiBuiltIn_ErrStmt(value); });
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    code.Line(10);
    code.Emit(kOpOnError, {kResumeNext});
    code.Line(20);
    code.Emit(kOpCallBuiltIn, {c.slot});
    if (c.slot == kPush) code.Emit(kOpError);
    code.Line(30);
    Mark(code, 0);
    code.Emit(kOpReturn);
    SetCode(main, code);
    EXPECT_EQ(Run(main), 0);
    EXPECT_EQ(trace, (std::vector<Seen>{{0, c.err, c.value >= 0 && c.slot == kSetErr ? 0 : 20}}));
  }
}

// Resume outside a handler raises 20, which the frame's own Resume Next
// mode takes like any other error.
TEST_F(ErrorRecovery, ResumeOutsideAHandlerRaises20) {
  for (bool resumeNextMode : {false, true}) {
    SCOPED_TRACE(resumeNextMode);
    trace.clear();
    reported_.clear();
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    code.Line(10);
    code.Emit(kOpOnError, {resumeNextMode ? kResumeNext : kGoToNone});
    code.Line(20);
    code.Emit(kOpResume, {kResumeNext});
    code.Line(30);
    Mark(code, 0);
    code.Emit(kOpReturn);
    SetCode(main, code);
    if (resumeNextMode) {
      EXPECT_EQ(Run(main), 0);
      EXPECT_EQ(trace, (std::vector<Seen>{{0, 20, 20}}));
    } else {
      EXPECT_EQ(Run(main), 20);
      ExpectReported(20, 20);
    }
  }
}

// Resume Next mode goes on with the next statement, also when it shares
// the failing statement's line.
TEST_F(ErrorRecovery, ResumeNextModeGoesOnWithTheNextStatementOfTheLine) {
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Line(10);
  code.Emit(kOpOnError, {kResumeNext});
  code.Line(20);
  Mark(code, 0);
  code.Emit(kOpCallBuiltIn, {kRaise});
  Mark(code, 1);
  code.Line(20);
  Mark(code, 2);
  code.Line(30);
  Mark(code, 3);
  code.Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), 0);
  EXPECT_EQ(trace, (std::vector<Seen>{{0, 0, 0}, {2, 11, 20}, {3, 11, 20}}));
}

// A Resume Next point set by opcode 26 wins over the next statement, once.
TEST_F(ErrorRecovery, ResumeNextModeGoesToTheResumePoint) {
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  AsmLabel point = code.NewLabel();
  code.Line(10);
  code.Emit(kOpOnError, {kResumeNext});
  code.Line(20);
  code.Emit(kOpSetResumePoint, {point});
  code.Emit(kOpCallBuiltIn, {kRaise});
  code.Line(30);
  Mark(code, 0);
  code.Bind(point);
  code.Line(40);
  Mark(code, 1);
  code.Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), 0);
  EXPECT_EQ(trace, (std::vector<Seen>{{1, 11, 20}}));
}

struct CallerCase {
  const char* name;
  bool lineLabel;       // Main passes line-number label 25 before the call
  bool subHandler;      // Sub has a handler of its own that ends in Exit
  bool subFallThrough;  // ... or that runs into its return (19)
  int32_t result;
  std::vector<Seen> trace;
};

// Main: line 10 sets On Error GoTo its handler, line 20 marks 0 and calls
// Sub, line 30 marks 1; the handler (line 50) marks 2 and resumes next.
// Sub: line 100 sets its own handler or nothing, line 110 marks 3 and fails
// once, line 120 marks 4; Sub's handler (line 130) marks 5 and ends as the
// case says.
TEST_F(ErrorRecovery, HandlersInCallers) {
  const CallerCase cases[] = {
      {"caller takes the callee's error", false, false, false, 0,
       {{0, 0, 0}, {3, 0, 0}, {2, 11, 110}, {1, 0, 110}}},
      {"caller's line label is Erl", true, false, false, 0,
       {{0, 0, 0}, {3, 0, 0}, {2, 11, 25}, {1, 0, 25}}},
      {"Exit in the callee's handler", false, true, false, 0,
       {{0, 0, 0}, {3, 0, 0}, {5, 11, 110}, {1, 0, 0}}},
      {"return in the callee's handler", false, true, true, 0,
       {{0, 0, 0}, {3, 0, 0}, {5, 11, 110}, {2, 19, 110}, {1, 0, 110}}},
  };
  for (const CallerCase& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    raises = 1;
    BiSymbol* sub = MakeRaisingSub("Sub", c.subHandler, c.subFallThrough);
    BiSymbol* main = MakeCallerWithHandler(
        sub, {.markBeforeCall = true, .lineLabel = c.lineLabel ? 25 : 0, .resumeNext = true});
    EXPECT_EQ(Run(main), c.result);
    EXPECT_EQ(trace, c.trace);
  }
}

// A call has no handler of its own, whatever the call before it in the
// same place had set: after Trapping (with a handler) returned, the error
// of Unguarded, whose code has Trapping's layout without the On Error,
// goes to Main's handler, not to the word at Trapping's handler position.
TEST_F(ErrorRecovery, ACallInThePlaceOfOneWithAHandlerHasNoneOfItsOwn) {
  BiSymbol* trapping = MakeRaisingSub("Trapping", true);
  BiSymbol* unguarded = MakeRaisingSub("Unguarded", false);
  BiSymbol* main = MakeCallerWithHandler(unguarded, {.calledFirst = trapping});
  raises = 2;
  EXPECT_EQ(Run(main), kRunFinished);
  std::vector<int32_t> marks;
  for (const Seen& seen : trace) marks.push_back(seen.mark);
  EXPECT_EQ(marks, (std::vector<int32_t>{3, 5, 3, 2}));
}

// Resume Next mode never runs the failing statement again: an error in the
// last statement (the one that returns) goes to the caller's handler, or
// ends the run when there is none.
TEST_F(ErrorRecovery, ResumeNextModeLeavesAnErrorInTheLastStatementToTheCaller) {
  for (bool callerHandler : {true, false}) {
    SCOPED_TRACE(callerHandler);
    trace.clear();
    reported_.clear();
    raises = 1;
    BiSymbol* sub = Procedure("Sub");
    PcodeAssembler subCode(sub->objectNumber);
    subCode.Line(100);
    subCode.Emit(kOpOnError, {kResumeNext});
    subCode.Line(110);
    subCode.Emit(kOpCallBuiltIn, {kRaise}).Emit(kOpReturn);
    SetCode(sub, subCode);

    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    AsmLabel handler = code.NewLabel();
    code.Line(10);
    if (callerHandler)
      code.Emit(kOpOnError, {handler});
    else
      code.Emit(kOpOnError, {kGoToNone});
    code.Line(20);
    code.Emit(kOpCallProcedure, {0, sub->objectNumber});
    code.Bind(handler);
    code.Line(30);
    Mark(code, 0);
    code.Emit(kOpReturn);
    SetCode(main, code);
    ThreadState* state = Start(main);
    if (callerHandler) {
      EXPECT_EQ(ContinueThreadState(state, kModeRun), 19);  // the handler returns
      EXPECT_EQ(trace, (std::vector<Seen>{{0, 11, 110}}));
    } else {
      EXPECT_EQ(ContinueThreadState(state, kModeRun), kRaised);
      EXPECT_TRUE(trace.empty());
      ExpectReported(kRaised, 110);
      EXPECT_EQ(state->frame->procedure, sub);
    }
    FreeThreadState(state);
  }
}

// An error inside a handler is not the handling frame's: the caller's
// handler, which ends in Exit, takes it after the callee's frame is freed.
TEST_F(ErrorRecovery, ErrorInAHandlerGoesToTheCaller) {
  raises = 2;
  BiSymbol* sub = Procedure("Sub");
  PcodeAssembler subCode(sub->objectNumber);
  AsmLabel subHandler = subCode.NewLabel();
  subCode.Line(100);
  subCode.Emit(kOpOnError, {subHandler});
  subCode.Line(110);
  subCode.Emit(kOpCallBuiltIn, {kRaise});
  subCode.Bind(subHandler);
  subCode.Line(120);
  Mark(subCode, 1);
  subCode.Emit(kOpCallBuiltIn, {kRaise});
  subCode.Emit(kOpResume, {kResumeNext});
  subCode.Line(130);
  subCode.Emit(kOpReturn);
  SetCode(sub, subCode);

  BiSymbol* main = MakeCallerWithHandler(sub);
  EXPECT_EQ(Run(main), 0);
  // Sub's Erl stays at the error its handler was handling.
  EXPECT_EQ(trace, (std::vector<Seen>{{1, 11, 110}, {2, 11, 110}}));
}

// A Return without GoSub finds no GoSub record and takes no cell: what its
// statement pushed before it is freed with the statement, one cell or two.
TEST_F(ErrorRecovery, ReturnWithoutGoSubFreesWhatItsStatementPushed) {
  for (int32_t cells = 1; cells <= 2; ++cells) {
    SCOPED_TRACE(cells);
    const int64_t texts = SysLiveStringCount();
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    code.Line(10);
    // The Variant "abc": its VARIANT words, then the text's byte count and
    // its UTF-16 units.
    code.Emit(kOpConstantVariant, {VT_BSTR, 0, 0, 0, 6, 'a' | 'b' << 16, 'c'});
    if (cells == 2) code.Emit(kOpConstantLong, {7});
    code.Emit(kOpGoSubReturn);
    code.Line(20);
    code.Emit(kOpReturn);
    SetCode(main, code);
    EXPECT_EQ(Run(main), 3);
    EXPECT_EQ(SysLiveStringCount(), texts);
  }
}

}  // namespace
