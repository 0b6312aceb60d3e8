#include "foundation/zualloc.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievsupport.h"
#include "interpreter/bieverr_internal.h"
#include "interpreter/biframestack.h"
#include "interpreter/bithread.h"
#include "symbols/bivalue.h"

void FreeValueStack(ThreadState* state) {
  ZuFree(state->stackBase);
  state->stackBase = nullptr;
  state->stackTop = nullptr;
  state->stackCapacity = 0;
}

void FreeFrame(ThreadState* state, CallFrame* frame) {
  --state->frameCount;
  RemoveStepBreaksIfStepping(frame->procedure);
  if (frame->locals) {
    ClearFrameLocals(frame->procedure, frame->locals);
    if (!frame->chunk) ZuFree(frame->locals);
  }
  FreeTemporaries(frame->temporaries);
  FreeTemporaries(frame->writeBacks);
  if (frame->caller && frame->erl != 0) frame->caller->erl = frame->erl;
  if (frame->chunk) {
    PopFrame(state, frame);
  } else {
    ZuFree(frame);
  }
}

CallFrame* FreeFrames(ThreadState* state, CallFrame* innermost, bool stopAtBoundary) {
  CallFrame* frame = innermost;
  while (frame && !(stopAtBoundary && frame->boundary)) {
    CallFrame* caller = frame->caller;
    SetCurrentFrame(frame);
    FreeFrame(state, frame);
    frame = caller;
  }
  SetCurrentFrame(frame);
  return frame;
}

namespace {

// A thread deleted before its run ends (stopped while stepping inside a
// call, or by an error no handler took) leaves the statements of the
// calling frames unfinished: what each had pushed below its call is let go
// as a trapped error lets it go.
void FreeCallerValues(ThreadState* state) {
  if (!state->frame || !state->stackBase) return;
  for (CallFrame* frame = state->frame->caller; frame; frame = frame->caller)
    FreeAbandonedValues(state, frame, frame->currentPc - 1, state->stackBase + frame->depthAtCall);
}

}  // namespace

int32_t FreeThreadState(ThreadState* state) {
  if (!state) return 0;
  if (state->parent) {
    FreeExpressionState(state);
    return 0;
  }
  CallFrame* current = CurrentFrame();
  FreeCallerValues(state);
  FreeValueStack(state);
  FreeFrames(state, state->frame, false);
  FreeFrameStack(state);
  ZuFree(state);
  SetCurrentFrame(current);
  return 0;
}

void FreeExpressionState(ThreadState* state) {
  CallFrame* current = CurrentFrame();
  CallFrame* remaining = FreeFrames(state, state->frame, true);
  if (remaining != state->frame) state->frame = nullptr;
  if (CallFrame* borrowed = state->borrowedFrame) {
    borrowed->boundary = false;
    borrowed->statementPc = state->borrowedStatementPc;
    borrowed->currentPc = state->borrowedCurrentPc;
    borrowed->codeBase = state->borrowedCodeBase;
    borrowed->codeWords = state->borrowedCodeWords;
  }
  if (state->parent) {
    state->parent->stackBase = state->stackBase;
    state->parent->stackTop = state->stackTop;
    state->parent->stackCapacity = state->stackCapacity;
  } else {
    FreeValueStack(state);
  }
  FreeFrameStack(state);
  ZuFree(state);
  SetCurrentFrame(current);
}
