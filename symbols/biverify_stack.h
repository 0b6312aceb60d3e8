#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "symbols/bisym.h"
#include "symbols/codeblock.h"
#include "symbols/opcodes.h"

// The value-stack pass of the load-time check: the stack effects that
// symbols/opcodes.def records for each opcode, followed along every path of
// a code block.

struct VerifiedInstruction {
  int32_t start;  // code index of the opcode word
  DecodedInstruction decoded;
};

// What a place an address leads to holds: the declared value there (a
// variable, member or type), else only its type, else an offset into an
// object's instance; none where the instruction that pushed the address
// does not tell.
struct AddressedPlace {
  const BiSymbol* declared = nullptr;
  int32_t valueType = 0;
  int32_t instanceOffset = -1;  // an offset into the instance of an object of some class
};

// Whether the place holds, at that member offset, a value of type t as
// large as the reading instruction reaches; answered by the caller, which
// knows the frame and the declarations.
using PlaceHolds = std::function<bool(const AddressedPlace& place, int32_t memberOffset,
                                      int32_t type, const DecodedInstruction& reader)>;

// NULL when the depth is the same on every path into each instruction,
// never goes below zero and never above the block's recorded depth; else
// the problem, with *at the code index where it shows. A procedure entry,
// an error handler, a Resume target and a GoSub subroutine start at depth
// 0 (a subroutine runs above the two cells of its GoSub). The instructions
// are those of the block, in order, already decoded and checked.
// Every address the code goes through, where the instruction that pushed it
// tells what it leads to (places[i] for instructions[i]), leads to a value
// of the type the reading instruction takes there (holds decides).
const char* StackEffectProblem(const CodeBlock* code,
                               std::span<const VerifiedInstruction> instructions,
                               std::span<const AddressedPlace> places, const PlaceHolds& holds,
                               int32_t* at);
