#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievprim.h"
#include "interpreter/bithread.h"
#include "symbols/bisym_scope.h"

int32_t ContinueThreadState(ThreadState* state, int32_t mode) {
  ThreadState* outer = CurrentThreadState();
  // An outer state's innermost frame is kept in it while a nested run goes
  // on, so that End can find the frames of every state on the chain.
  if (outer) outer->frame = CurrentFrame();
  RunContextGuard context;
  state->previous = outer;
  SetCurrentThreadState(state);
  SetCurrentFrame(state->frame);
  MakeModuleCurrent(state->module);
  int32_t result = EvaluatePcode(state, mode);
  state->frame = CurrentFrame();
  state->module = SymbolScopeState().declarationContext;
  state->stepOverFrame = nullptr;
  return result;
}

int32_t ExecuteProcedure(BiSymbol* procedure, void** arguments, void* resultLocation,
                         ZiThread* thread, CallFrame* borrowedFrame, ThreadState* parent,
                         bool resultWanted) {
  // Every nested run (class creation, destructors, events, initializers)
  // takes native stack; a chain of them ends in 28, not in a crash. The
  // smaller margin leaves the larger one to what can wait instead (the
  // destruction of objects).
  if (CheckNativeStack(true)) RaiseError(kStackSpace);
  if (!thread) {
    ThreadState* source = parent ? parent : CurrentThreadState();
    thread = source ? source->thread : nullptr;
  }
  bool expression = procedure->kind == kSymbolCodeBlock;
  ThreadState* state = nullptr;
  int32_t result =
      expression ? CreateExpressionThreadState(procedure, resultLocation, thread, borrowedFrame,
                                               parent, &state)
                 : CreateThreadState(procedure, arguments, resultLocation, thread, &state);
  if (result != 0) return result;
  state->resultWanted = resultWanted;
  do {
    result = ContinueThreadState(state, kModeRun);
  } while (result < 0);
  if (expression || state->parent) {
    if (result > 0) FreeUnfinishedValues(state);
    FreeExpressionState(state);
  } else {
    FreeThreadState(state);
  }
  return result;
}
