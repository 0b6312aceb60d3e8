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
#include "values/bistringvalue.h"
#include "values/bivariant.h"

void FreeValueStack(ThreadState* state) {
  stackreserve::GiveBackValueStack(state->stackBase);
  state->stackBase = nullptr;
  state->stackTop = nullptr;
  state->stackCapacity = 0;
}

namespace {

// The result slot of the frame's function, `size` bytes; NULL when a
// damaged image put it outside the frame.
uint8_t* ResultSlotOf(const CallFrame* frame, int64_t size) {
  const ProcedureWords& words = frame->procedure->kindWords.procedure;
  if (words.resultOffset < 0 || size <= 0 || words.resultOffset + size > words.frameSize)
    return nullptr;
  return frame->locals + words.resultOffset;
}

// A creation procedure stopped before it returned (an error no handler in
// it took, End) still holds in its Me the instance it made. That instance
// goes as an abandoned object goes: its destructor runs and its memory is
// freed. A bottom frame started with a reference (a form variable's) made
// no instance of its own; that reference stays with its owner.
void ReleaseUnreturnedInstance(const ThreadState* state, const CallFrame* frame) {
  uint8_t* slot = ResultSlotOf(frame, sizeof(ObjectRef*));
  if (!slot) return;
  ObjectRef* made;
  std::memcpy(&made, slot, sizeof made);
  ObjectRef* given = nullptr;
  if (!frame->caller && state->resultWanted && state->resultLocation)
    std::memcpy(&given, state->resultLocation, sizeof given);
  if (!made || made == given) return;
  std::memset(slot, 0, sizeof made);
  DropObjectUse(made);
}

// Any other function stopped before it returned (an error that unwinds it,
// End, a thread deleted while stepping inside it) may already have been
// given its result, which no caller takes now: its String, Variant, object
// or Type's values are let go. A function that returned had its slot
// emptied when the result was taken.
void ReleaseUnreturnedResult(const CallFrame* frame) {
  const BiSymbol* procedure = frame->procedure;
  BiSymbol* type = procedure->typeSymbol;
  switch (procedure->typeCode) {
    case kTypeString:
      if (uint8_t* slot = ResultSlotOf(frame, sizeof(BiString))) {
        BiString text;
        std::memcpy(&text, slot, sizeof text);
        if (text.length & BiStringLengthMask) FreeString(text.text, text.length);
        std::memset(slot, 0, sizeof text);
      }
      break;
    case kTypeVariant:
      if (uint8_t* slot = ResultSlotOf(frame, sizeof(VARIANT)))
        ClearVariant(reinterpret_cast<VARIANT*>(slot));
      break;
    case kTypeObject:
      if (uint8_t* slot = ResultSlotOf(frame, sizeof(ObjectRef*))) {
        ObjectRef* held;
        std::memcpy(&held, slot, sizeof held);
        std::memset(slot, 0, sizeof held);
        DropObjectUse(held);
      }
      break;
    case kTypeUserType:
      if (!type) break;
      if (uint8_t* slot = ResultSlotOf(frame, type->size)) ClearValue(type, slot, type);
      break;
    default:
      break;
  }
}

void ReleaseResultSlot(const ThreadState* state, const CallFrame* frame) {
  const BiSymbol* procedure = frame->procedure;
  if (!procedure || procedure->kind != kSymbolProcedure) return;
  if (IsCreationProcedure(procedure)) {
    ReleaseUnreturnedInstance(state, frame);
  } else {
    ReleaseUnreturnedResult(frame);
  }
}

}  // namespace

void FreeFrame(ThreadState* state, CallFrame* frame) {
  --state->frameCount;
  RemoveStepBreaksIfStepping(frame->procedure);
  if (frame->locals) {
    ClearFrameLocals(frame->procedure, frame->locals);
    ReleaseResultSlot(state, frame);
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

void FreeUnfinishedValues(ThreadState* state) {
  CallFrame* current = state->frame;
  if (!current || current->boundary || !state->stackBase) return;
  // A stopped run keeps the current frame at the instruction it stopped on.
  if (current->currentPc && state->stackTop)
    FreeAbandonedValues(state, current, current->currentPc, state->stackTop);
  for (CallFrame* frame = current->caller; frame && !frame->boundary; frame = frame->caller)
    FreeAbandonedValues(state, frame, frame->currentPc - 1, state->stackBase + frame->depthAtCall);
}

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
