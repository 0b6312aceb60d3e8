#pragma once
#include <cstdint>

#include "interpreter/bithread.h"
#include "symbols/codeblock.h"

// The evaluation loop: runs the p-code of a thread state instruction by
// instruction until the bottom procedure returns, End or an expression's
// end finishes it, a break suspends it, or a run-time error that no handler
// takes stops it.

// Results of a run.
inline constexpr int32_t kRunFinished = 0;
inline constexpr int32_t kRunBreak = -1;      // step breakpoint, stepping continue after Stop
inline constexpr int32_t kRunUserBreak = -2;  // the break key, a breakpoint, Stop
// A positive result is the run-time error no handler took.

enum ContinueMode : int32_t {
  kModeRun = 0,
  kModeStepOut = 1,
  kModeStepInto = 2,
  kModeStepOver = 3,
};

// Instruction units: the break poller is asked when a run's budget is spent.
inline constexpr int32_t kUnitBudget = 30000;
inline constexpr int32_t kBuiltInExtraUnits = 117;
inline constexpr int32_t kGeneralCallExtraUnits = 468;

// The loop's registers, saved into the state when it leaves.
struct EvalRegisters {
  ThreadState* state;
  int32_t* pc;      // while an instruction runs: the word after its opcode
  ValueCell* top;   // the next free cell
  uint8_t* locals;  // the current frame's locals block
  int32_t opcode;   // the instruction being run
  int32_t budget;
  int32_t result;
  int32_t mode;
  bool nativeStackShort;  // a native stack overflow was reported in this run
};

// The loop finds the handler of the instruction at pc in a table beside its
// code block, one handler address for each word, made when a frame first
// runs the block. A frame keeps the bias that leads from a word's address
// to its entry: entry address = bias + 2 * word address.

// Makes the block's table if it has none; false when there is no memory
// for it.
bool PrepareDispatch(CodeBlock* code);
// The bias of the block's table, made now if the block has none yet
// (raising 7 when there is no memory for it); 0 for a block without code.
uintptr_t DispatchBias(CodeBlock* code);
// The same for a block whose table exists.
inline uintptr_t KnownDispatchBias(const CodeBlock* code) {
  return reinterpret_cast<uintptr_t>(code->dispatchWords) - 2 * reinterpret_cast<uintptr_t>(code->code);
}
// A planted or lifted breakpoint changed the word: its entry follows.
void RefreshDispatchWord(CodeBlock* code, int32_t index);

// Runs the state in a continue mode (any other mode is an internal error).
int32_t EvaluatePcode(ThreadState* state, int32_t mode);

// The handler of an instruction the loop does not run itself: consumes its
// operands (registers.pc), works on the stack and returns true to go on at
// registers.pc, or false to leave the loop with registers.result. Run-time
// errors are raised with RaiseError. An opcode without a handler raises 51.
using InstructionHandler = bool (*)(EvalRegisters& registers);
void SetInstructionHandler(int32_t opcode, InstructionHandler handler);

// Leaves the loop so that the interrupted instruction runs again on the
// next continue; returns false, for a handler to return.
bool SuspendRun(EvalRegisters& registers, int32_t result);
