#include "foundation/zuerror.h"
#include "interpreter/bieverr.h"
#include "interpreter/bieverr_internal.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievsupport.h"
#include "symbols/bilabel.h"

// The way back from a run-time error into the run: the search for the frame
// whose On Error handler takes the error, the unwinding to it, and the jump
// into its handler or past the failing statement.

namespace {

constexpr int32_t kModeNone = 0;
constexpr int32_t kModeHandler = 1;
constexpr int32_t kModeResumeNext = -2;

// Where Resume Next mode goes on after an error at the failing word, or NULL
// when that is not past the failing word: then the frame cannot take the
// error, so that an error in the last statement never runs it again.
int32_t* ResumeNextPoint(const CallFrame* frame, const int32_t* failing) {
  const int32_t* from = frame->inHandler ? frame->statementPc : failing;
  int32_t* target = ResumeTargetOf(frame);
  if (!target) {
    int32_t next = NextStatementIndex(frame, CodeIndex(frame, from));
    if (next < 0) return nullptr;
    target = frame->codeBase + next;
  }
  return target > failing ? target : nullptr;
}

// The word that failed in a frame: the instruction at the innermost pc, or
// in an outer frame the call it made.
const int32_t* FailingWord(const CallFrame* frame, const CallFrame* innermost, const int32_t* pc) {
  return (frame == innermost ? pc : frame->currentPc) - 1;
}

// A frame whose handler can take the error: not borrowed by an expression
// state, with an On Error mode, and not in a handler unless that mode is
// Resume Next (which must then move past the failing word).
bool CanHandle(const CallFrame* frame, const int32_t* failing) {
  const int32_t mode = OnErrorModeOf(frame);
  if (frame->boundary || mode == kModeNone) return false;
  if (mode == kModeHandler) return !frame->inHandler;
  return ResumeNextPoint(frame, failing) != nullptr;
}

// The search: from the innermost frame outward, never past (nor into) a
// frame borrowed by an expression state, the first frame not in a handler
// that can take the error; failing that, the innermost frame when it can.
CallFrame* FindHandlerFrame(CallFrame* innermost, const int32_t* pc) {
  for (CallFrame* frame = innermost; frame && !frame->boundary; frame = frame->caller) {
    if (!frame->inHandler && CanHandle(frame, FailingWord(frame, innermost, pc))) return frame;
  }
  return innermost && CanHandle(innermost, pc - 1) ? innermost : nullptr;
}

// Frees the frames in front of the handler frame, each passing its Erl to
// its caller, and makes the handler frame current with the call it made as
// the failing instruction.
void UnwindTo(EvalRegisters& r, CallFrame* innermost, CallFrame* handler) {
  ThreadState* state = r.state;
  for (CallFrame* frame = innermost; frame != handler;) {
    CallFrame* caller = frame->caller;
    SetCurrentFrame(frame);
    FreeFrame(state, frame);
    frame = caller;
  }
  SetCurrentFrame(handler);
  state->frame = handler;
  MakeModuleCurrent(handler->procedure->module);
  r.pc = handler->currentPc;
}

// What the stopped statements of the frames from the innermost to the
// handler frame had pushed is let go before their cells are given up.
void FreeStatementValues(EvalRegisters& r, CallFrame* innermost, CallFrame* handler) {
  ThreadState* state = r.state;
  for (CallFrame* frame = innermost;; frame = frame->caller) {
    const ValueCell* top = frame == innermost ? r.top : state->stackBase + frame->depthAtCall;
    FreeAbandonedValues(state, frame, FailingWord(frame, innermost, r.pc), top);
    if (frame == handler) return;
  }
}

// The source line of the failing word, for Erl; 0 when the code has none.
int32_t LineOf(const CallFrame* frame, const int32_t* word) {
  int32_t line = FindLineEntry(frame->procedure, CodeIndex(frame, word));
  return line > 0 ? line : 0;
}

}  // namespace

bool TakeRunTimeError(EvalRegisters& r, int32_t error) {
  CallFrame* innermost = CurrentFrame();
  if (innermost) {
    innermost->currentPc = r.pc;
    if (!innermost->inHandler) innermost->statementPc = r.pc - 1;
    if (innermost->procedure) innermost->erl = LineOf(innermost, innermost->statementPc);
  }
  CallFrame* frame = FindHandlerFrame(innermost, r.pc);
  if (!frame) return false;
  DropPendingError();
  FreeStatementValues(r, innermost, frame);
  bool unwound = frame != innermost;
  if (unwound) UnwindTo(r, innermost, frame);
  // The stopped statement's temporaries and write-backs go with it.
  FreeTemporaries(frame->temporaries);
  frame->temporaries = nullptr;
  frame->numberTemporaryCount = 0;
  frame->pendingTemporaries = 0;
  FreeTemporaries(frame->writeBacks);
  frame->writeBacks = nullptr;
  int32_t* failing = r.pc - 1;
  WithErrorFields(frame);
  frame->err = error;
  if (frame->lineLabel != 0) frame->erl = frame->lineLabel;
  r.top = r.state->stackBase + frame->frameDepth;
  r.locals = frame->locals;
  if (frame->onErrorMode == kModeResumeNext) {
    r.pc = ResumeNextPoint(frame, failing);
    frame->resumeTarget = nullptr;
  } else {
    frame->statementPc = failing;
    r.pc = frame->codeBase + frame->handlerIndex;
    frame->inHandler = true;
    frame->handledError = error;
  }
  if (unwound && r.mode >= kModeStepInto) PlantStepBreaks(frame->procedure, false);
  return true;
}
