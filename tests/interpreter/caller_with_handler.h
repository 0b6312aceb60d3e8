#pragma once
#include <cstdint>

#include "tests/interpreter/evalloop_fixture.h"

// What the error-recovery and stepping tests share: the operands of On
// Error and Resume, marks (built-in calls a test traces) and a Main that
// calls a procedure under an error handler of its own.

constexpr int32_t kResumeNext = -2;       // On Error Resume Next, Resume Next
constexpr int32_t kGoToNone = -1;         // On Error GoTo 0
constexpr int32_t kResumeStatement = -1;  // Resume
constexpr int32_t kMarkSlot = 20;         // slots 20 to 29 are marks 0 to 9

// What differs between the callers.
struct CallerShape {
  bool markBeforeCall = false;  // line 20 marks 0 before the call
  int32_t lineLabel = 0;        // a line-number label line 20 passes first, 0 for none
  bool resumeNext = false;      // the handler ends in Resume Next, not in Exit
  BiSymbol* calledFirst = nullptr;  // a procedure line 20 calls before the callee
};

class CallerWithHandlerTest : public EvalLoopTest {
protected:
  static void Mark(PcodeAssembler& code, int32_t mark) {
    code.Emit(kOpCallBuiltIn, {kMarkSlot + mark});
  }

  // Main: line 10 sets On Error GoTo its handler, line 20 calls the callee,
  // line 30 marks 1; the handler (line 50) marks 2 and ends as the shape
  // says; line 60 returns.
  BiSymbol* MakeCallerWithHandler(BiSymbol* callee, const CallerShape& shape = {}) {
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    AsmLabel handler = code.NewLabel();
    AsmLabel end = code.NewLabel();
    code.Line(10);
    code.Emit(kOpOnError, {handler});
    code.Line(20);
    if (shape.lineLabel) code.Emit(kOpLineLabel, {shape.lineLabel});
    if (shape.markBeforeCall) Mark(code, 0);
    if (shape.calledFirst) code.Emit(kOpCallProcedure, {0, shape.calledFirst->objectNumber});
    code.Emit(kOpCallProcedure, {0, callee->objectNumber});
    code.Line(30);
    Mark(code, 1);
    code.Emit(kOpJump, {end});
    code.Bind(handler);
    code.Line(50);
    Mark(code, 2);
    if (shape.resumeNext)
      code.Emit(kOpResume, {kResumeNext});
    else
      code.Emit(kOpExitJump, {end});
    code.Bind(end);
    code.Line(60);
    code.Emit(kOpReturn);
    SetCode(main, code);
    return main;
  }
};
