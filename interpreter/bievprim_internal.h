#pragma once
#include "interpreter/bievprim.h"

// The out-of-line parts of the evaluation loop's instructions. Each takes
// the registers with pc after the opcode word, consumes its operands and
// returns true to go on at registers.pc, false to leave the loop.

bool RunCallBuiltIn(EvalRegisters& r);     // 6
bool RunGeneralCall(EvalRegisters& r);     // 7
void RunCallProcedure(EvalRegisters& r);   // 8
void RunEndExpression(EvalRegisters& r);   // 4: always leaves
void RunReDim(EvalRegisters& r);           // 14
void RunErase(EvalRegisters& r);           // 15
void RunGoSubReturn(EvalRegisters& r);     // 17
void RunOnGoSub(EvalRegisters& r);         // 18
void RunOnGoTo(EvalRegisters& r);          // 19
void RunEnd(EvalRegisters& r);             // 24, the Integer exit code on top: always leaves
void RunStop(EvalRegisters& r);            // 25: always leaves
void RunForTest(EvalRegisters& r);         // 27
bool RunOtherInstruction(EvalRegisters& r);  // an opcode the loop leaves to a handler

// Pushes a GoSub record {Integer chain word, marker address}; the new depth
// becomes the frame's chain word (28 when the stack has no room for it).
void PushGoSub(EvalRegisters& r, CallFrame* frame, int32_t* marker);

// Pushes an Integer 0 and runs End: what a state does when its run was
// asked to end (the step-requested byte).
bool EndOnRequest(EvalRegisters& r);

// Saves pc, top and locals into the state.
void SaveRegisters(EvalRegisters& r);
// Stores pc as the frame's current pc, and as its statement pc unless an
// error handler runs.
void SaveFramePc(CallFrame* frame, int32_t* pc);

// An error no handler takes: the run stops at the failing instruction and
// the error is reported; the loop then leaves with it.
void StopOnError(EvalRegisters& r, int32_t error);
