/*
 * Brings a run to its close and leaves the reason in the registers' result. An ending run frees
 * its frames first and then calls the program's hook or exits the process, while a stop or an
 * unhandled error leaves the frames standing. An end requested from outside takes the same way as
 * the statement, with an exit code of 0 pushed for it.
 */
#include <cstdlib>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievprim_internal.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievsupport.h"
#include "symbols/bilabel.h"

// End, Stop, and the stop of a run at an error no handler takes.

namespace {

constexpr int32_t kStopExitCode = 1;

BiSymbol* ModuleOf(const CallFrame* frame, const ThreadState* state) {
  return frame && frame->procedure ? frame->procedure->module : state->module;
}

BiSymbol* ProgramOf(const ThreadState* state) {
  BiSymbol* module = ModuleOf(state->frame, state);
  return module ? module->program : nullptr;
}

// With a host's End hook, every outer state of the same program that still
// has frames is made to End as soon as it regains control.
void RequestEndOfOuterStates(ThreadState* state, BiSymbol* program) {
  for (ThreadState* outer = state->previous; outer; outer = outer->previous) {
    if (!outer->frame || ProgramOf(outer) != program) continue;
    // The flag keeps step breaks from being planted twice. They are planted only for a state still
    // running, so running must be cleared after this test.
    if (!outer->stepRequested) {
      outer->stepRequested = true;
      if (outer->running) PlantStepBreaks(outer->frame->procedure, true);
    }
    outer->running = false;
  }
}

}  // namespace

void RunEnd(EvalRegisters& r) {
  ThreadState* state = r.state;
  int32_t code = (--r.top)->integer;
  // A negative code is refused before any frame is freed.
  if (code < 0) RaiseError(kInvalidArgument);
  // Module and program are looked up now, because the current frame may be gone after FreeFrames.
  BiSymbol* module = ModuleOf(CurrentFrame(), state);
  BiSymbol* program = module ? module->program : nullptr;
  CallFrame* remaining = FreeFrames(state, CurrentFrame(), true);
  state->frame = remaining;
  if (remaining) {
    MakeModuleCurrent(remaining->procedure->module);
    r.locals = remaining->locals;
  } else {
    // A state with a parent leaves the value stack allocated.
    if (!state->parent) FreeValueStack(state);
    r.locals = nullptr;
  }
  state->ended = true;
  state->exitCode = code;
  r.result = kRunFinished;
  // The hook comes last, when the state is already marked as ended and no longer running. With a
  // hook the process is not exited here.
  if (ProgramHook hook = FindProgramHook(module, kHookEnd)) {
    RequestEndOfOuterStates(state, program);
    state->running = false;
    hook();
  } else if (SetExitOnEnd(-1)) {
    std::exit(code);
  }
}

bool EndOnRequest(EvalRegisters& r) {
  if (!r.state->stackBase) {  // the run has already ended
    r.result = kRunFinished;
    return false;
  }
  // The step breaks must go while the frame still exists, since RunEnd frees it.
  if (CallFrame* frame = CurrentFrame()) RemoveStepBreaksIfStepping(frame->procedure);
  *r.top = {};
  (r.top++)->integer = 0;
  RunEnd(r);
  return false;
}

void RunStop(EvalRegisters& r) {
  if (ProgramHook hook = FindProgramHook(ModuleOf(CurrentFrame(), r.state), kHookStop))
    hook();
  else if (SetExitOnEnd(-1))
    std::exit(kStopExitCode);
  r.state->abortRequested = true;
  r.result = kRunUserBreak;
}

void StopOnError(EvalRegisters& r, int32_t error) {
  ThreadState* state = r.state;
  state->running = false;
  // The loop has already stepped over the opcode. Going back one word makes the saved registers
  // and the line search name the failing instruction: at index 11 the error belongs to word 10.
  r.pc -= 1;
  CallFrame* frame = CurrentFrame();
  state->frame = frame;
  SaveRegisters(r);
  BiSymbol* procedure = frame ? frame->procedure : nullptr;
  int32_t line = 0;
  if (procedure) {
    MakeModuleCurrent(procedure->module);
    if (procedure->kind == kSymbolProcedure)
      line = FindLineEntry(procedure, static_cast<int32_t>(r.pc - frame->codeBase));
  }
  // The line stays 0 when there is no procedure or its symbol is of another kind.
  RunTimeErrorAt(error, line, procedure);
  r.result = error;
}
