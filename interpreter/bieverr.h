#pragma once
#include <cstdint>

#include "interpreter/bievprim.h"

// Run-time error recovery. A run-time error raised while a state runs
// reaches its evaluation loop, which hands it here: the frames are searched
// from the innermost outward for an On Error handler that can take it, the
// frames in front of that one are freed, and the run goes on in its handler
// or after the failing statement. On Error, the Error statement, the resume
// target and Exit run in the loop itself; Resume and the built-ins Err and
// Erl are here.

// Takes the error that stopped the instruction at r.pc - 1: true when a
// frame's handler took it, the registers then saying where the run goes on
// (the loop fetches the opcode at r.pc); false when none did, the frames
// then left as they were.
bool TakeRunTimeError(EvalRegisters& r, int32_t error);

// Opcode 21, Resume: operand -2 Resume Next, -1 Resume, or a label. Raises
// 20 outside an error handler.
bool RunResume(EvalRegisters& r);

// The first word of the statement after the one that holds pc in the
// current frame's procedure; the first word of the last statement when pc
// lies in it. A frame without a procedure or code, or code with fewer than
// two statements, is an internal error.
int32_t* ResumeNextTarget(int32_t* pc);

// Puts error recovery, Resume, the breakpoint instructions and the
// breakpoint and stepping services in place (the evaluator's start-up).
void InstallErrorRecovery();
