#pragma once
#include <cstdint>
#include <span>

#include "symbols/codeblock.h"
#include "symbols/opcodes.h"

// The value-stack pass of the load-time check: the stack effects that
// symbols/opcodes.def records for each opcode, followed along every path of
// a code block.

struct VerifiedInstruction {
  int32_t start;  // code index of the opcode word
  DecodedInstruction decoded;
};

// NULL when the depth is the same on every path into each instruction,
// never goes below zero and never above the block's recorded depth; else
// the problem, with *at the code index where it shows. A procedure entry,
// an error handler, a Resume target and a GoSub subroutine start at depth
// 0 (a subroutine runs above the two cells of its GoSub). The instructions
// are those of the block, in order, already decoded and checked.
const char* StackEffectProblem(const CodeBlock* code,
                               std::span<const VerifiedInstruction> instructions, int32_t* at);
