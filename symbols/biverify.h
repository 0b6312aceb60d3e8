#pragma once
#include <cstdint>

#include "symbols/bisym.h"
#include "symbols/biverify_extent.h"
#include "symbols/biverify_frame.h"

// The load-time check of the code blocks an image brings, so that a
// damaged object file fails to load instead of corrupting memory when it
// runs. Every instruction must decode by the opcode schema and end inside
// the block, the last one must not run on past the end, every jump target
// and line record must start an instruction, the value stack must keep one
// depth on every path, within the depth the block records (opcodes.def
// gives each opcode's effect), every cell an instruction reads must hold
// the kind of value it takes there and every address it goes through must
// lead to a value of its type (where the pushing instruction tells: a
// frame, module or reference place, an element of an array, a place in an
// instance of the object's class), a Type's value must be stored over one
// of its own Type, a New must make an instance of its class's size, a
// class method must take its object by value as one of its class, frame
// offsets must name a declared slot of
// the type the instruction reaches there, member
// offsets in the module storage they name (elsewhere in the largest value
// a symbol holds), object numbers must name what their operand needs (a procedure, a
// class, a module variable's storage), and constants must carry no
// pointers. Breakpoint opcodes never occur in images.

struct CodeCheckFailure {
  int32_t index;        // code index of the offending instruction, -1 for the block
  const char* problem;  // a fixed text
};

// The block of a procedure (kind 6) checked against its own frame, or of a
// code block (kind 8) against the frame of the procedure it belongs to (no
// frame for one that belongs to a module). False, with the failure filled
// in, when it must not run; a symbol without code passes.
bool VerifyProcedureCode(const BiSymbol* procedure, CodeCheckFailure* failure);
// The same with the sizes of the symbol tables taken once for many blocks.
bool VerifyProcedureCode(const BiSymbol* procedure, const ValueExtents& extents,
                         CodeCheckFailure* failure);

// The same for a code block that will run on that frame and whose header
// names objectNumber.
bool VerifyCodeBlock(const CodeBlock* code, int32_t objectNumber, const FrameSlots& frame,
                     const ValueExtents& extents, CodeCheckFailure* failure);
