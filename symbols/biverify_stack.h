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
// does not tell. For an object reference, the class of its object, and
// for a Type's value its Type, where the pushing instruction tells; for an
// integer constant its value; for the address of an array's elements read
// from its descriptor, and for the count of those elements, that array.
struct AddressedPlace {
  const BiSymbol* declared = nullptr;
  int32_t valueType = 0;
  int32_t instanceOffset = -1;  // an offset into the instance of an object of typeSymbol
  const BiSymbol* typeSymbol = nullptr;  // a class or a Type; NULL where not told
  int64_t constant = INT64_MIN;  // the number an integer constant pushes; INT64_MIN for none
  bool madeDescriptor = false;  // a descriptor made over a fixed-size array's own storage
  const BiSymbol* elementsOf = nullptr;  // the array whose first element the address is
  const BiSymbol* countOf = nullptr;     // the array whose elements the number counts

  bool operator==(const AddressedPlace&) const = default;
};

// What the cell that far below the top leads to (or the class of the
// object it holds), as its pushing instruction told; NULL where unknown.
using PlaceBelow = std::function<const AddressedPlace*(int32_t below)>;

// Asked of every instruction: what the cell it pushes (if one) leads to,
// from its operands and, for an address moved from one it takes (an
// element of an array on the stack, an object's instance), from what the
// cells it takes lead to. NULL when it may take those cells, else the
// problem.
using PushedPlace = std::function<const char*(const DecodedInstruction& instruction,
                                              const PlaceBelow& below, AddressedPlace* place)>;

// Whether the place holds, at that member offset, a value of type t as
// large as the reading instruction reaches (bytes, where its operands do
// not tell: a Get or Put of a fixed-length String; else 0); answered by
// the caller, which knows the frame and the declarations.
using PlaceHolds = std::function<bool(const AddressedPlace& place, int32_t memberOffset,
                                      int32_t type, const DecodedInstruction& reader,
                                      int64_t bytes)>;

// NULL when the depth is the same on every path into each instruction,
// never goes below zero and never above the block's recorded depth; else
// the problem, with *at the code index where it shows. A procedure entry,
// an error handler, a Resume target and a GoSub subroutine start at depth
// 0 (a subroutine runs above the two cells of its GoSub), and every
// statement (each line record) starts at depth 0. The instructions are
// those of the block, in order, already decoded and checked (the line
// records name instruction starts).
// Every address the code goes through, where the instruction that pushed it
// tells what it leads to (placeOf decides, the same on every path), leads
// to a value of the type the reading instruction takes there (holds
// decides).
const char* StackEffectProblem(const CodeBlock* code,
                               std::span<const VerifiedInstruction> instructions,
                               const PushedPlace& placeOf, const PlaceHolds& holds, int32_t* at);
