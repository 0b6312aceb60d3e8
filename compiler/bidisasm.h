#pragma once
#include <cstdint>
#include <string>

#include "symbols/codeblock.h"
#include "symbols/opcodes.h"

// A readable listing of p-code, read by the opcode schema: one line per
// instruction, "index: Name operands". Operands are shown by kind: labels
// as @index, array locations as frame:offset, ref:offset, module:number or
// stack, texts quoted, Variant constants as variant(vt, value), call
// targets as kind:words. A word that does not decode ends the listing with
// "index: invalid word". For tests and debugging.

std::string DisassembleCode(const int32_t* code, int32_t wordCount, const CodeQueries* queries);

// The block's stack depth, its line records ("line L.S @index") and its
// instructions.
std::string DisassembleBlock(const CodeBlock* block, const CodeQueries* queries);
