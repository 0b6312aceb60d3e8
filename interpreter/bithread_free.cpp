#include <cstring>

#include "foundation/zualloc.h"
#include "interpreter/bievcall.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievsupport.h"
#include "interpreter/bieverr_internal.h"
#include "interpreter/biframestack.h"
#include "interpreter/bithread.h"
#include "interpreter/bistackreserve.h"
#include "symbols/bivalue.h"

void FreeValueStack(ThreadState* state) {
  stackreserve::GiveBackValueStack(state->stackBase);
  state->stackBase = nullptr;
  state->stackTop = nullptr;
  state->stackCapacity = 0;
}

namespace {

// A creation procedure stopped before it returned (an error no handler in
// it took, End) still holds in its Me the instance it made. That instance
// goes as an abandoned object goes: its destructor runs and its memory is
// freed. A bottom frame started with a reference (a form variable's) made
// no instance of its own; that reference stays with its owner.
void ReleaseUnreturnedInstance(const ThreadState* state, const CallFrame* frame) {
  const BiSymbol* procedure = frame->procedure;
  if (!procedure || procedure->kind != kSymbolProcedure || !IsCreationProcedure(procedure))
    return;
  const int64_t offset = procedure->kindWords.procedure.resultOffset;
  if (offset < 0 ||
      offset + static_cast<int64_t>(sizeof(ObjectRef*)) > procedure->kindWords.procedure.frameSize)
    return;
  ObjectRef* made;
  std::memcpy(&made, frame->locals + offset, sizeof made);
  ObjectRef* given = nullptr;
  if (!frame->caller && state->resultWanted && state->resultLocation)
    std::memcpy(&given, state->resultLocation, sizeof given);
  if (!made || made == given) return;
  std::memset(frame->locals + offset, 0, sizeof made);
  DropObjectUse(made);
}

}  // namespace

void FreeFrame(ThreadState* state, CallFrame* frame) {
  --state->frameCount;
  RemoveStepBreaksIfStepping(frame->procedure);
  if (frame->locals) {
    ClearFrameLocals(frame->procedure, frame->locals);
    ReleaseUnreturnedInstance(state, frame);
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
// call, or by an error no handler took) leaves its statements unfinished:
// what the current frame's statement had pushed up to the stopped
// instruction, and what each calling frame had pushed below its call, is
// let go as a trapped error lets it go.
void FreeUnfinishedValues(ThreadState* state) {
  CallFrame* current = state->frame;
  if (!current || !state->stackBase) return;
  // A stopped run keeps the current frame at the instruction it stopped on.
  if (current->currentPc && state->stackTop)
    FreeAbandonedValues(state, current, current->currentPc, state->stackTop);
  for (CallFrame* frame = current->caller; frame; frame = frame->caller)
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
  FreeUnfinishedValues(state);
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
    borrowed->dispatchBias = state->borrowedDispatchBias;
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
