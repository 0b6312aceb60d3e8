#include "interpreter/bievmode.h"
#include "interpreter/bievprim_internal.h"
#include "symbols/opcodes.h"

// The breakpoint opcodes in the loop. The run suspends at the breakpoint
// word; the loop's exit removes the step breakpoints of the current
// procedure, and a continue that starts on a permanent breakpoint runs the
// word under it, so every continue goes on with the code as compiled.

bool RunBreakpoint(EvalRegisters& r) {
  if (r.state->stepRequested) return EndOnRequest(r);
  CallFrame* frame = CurrentFrame();
  BiSymbol* procedure = frame->procedure;
  int32_t index = static_cast<int32_t>(r.pc - 1 - frame->codeBase);
  switch (r.opcode) {
    case kOpBreakpoint:
      GetBreakOpcode(procedure, index);
      return SuspendRun(r, kRunUserBreak);
    case kOpReturnBreak: {
      frame->codeBase[index] = GetBreakOpcode(procedure, index);
      CodeBlock* code = ProcedureCode(procedure);
      if (code && code->code == frame->codeBase) RefreshDispatchWord(code, index);
      return SuspendRun(r, kRunUserBreak);
    }
    default:
      GetStepOpcode(procedure, index);
      return SuspendRun(r, kRunBreak);
  }
}
