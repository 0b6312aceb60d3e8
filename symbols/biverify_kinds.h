#pragma once
#include <cstdint>
#include <functional>

#include "symbols/bisym.h"
#include "symbols/opcodes.h"

// What kind of value a cell of the value stack holds, for the stack pass of
// the load-time check. The evaluator takes a cell as the kind its
// instruction names, without looking: a number read as a String, a Variant
// or an object reference is a wild pointer, so every instruction that reads
// a cell must find there the kind that the instruction which pushed it
// gives.
enum class CellKind : uint8_t {
  Unknown,   // not told by the instruction that pushed it, or differing by path
  Number,    // an Integer, Long, Single, Double or Currency (or the 32-bit integer)
  String,    // a BiString (a fixed-length String is loaded as one)
  Variant,
  Object,    // an object reference
  CString,   // a NUL-terminated text pointer
  UserType,  // a user Type's block and declaration
  Address,   // the address of a place
};

// The kind of a cell of that type word (by-reference bits give an address).
CellKind KindOfType(int32_t typeWord);

// The procedure a call by number (opcode CallProcedure) enters: a
// property's accessor by the selector, else the symbol itself.
const BiSymbol* CalledProcedure(const int32_t* code, const DecodedInstruction& instruction);

// The type a read of a property without a Get accessor stands for: the
// value its Let (else Set) accessor takes, as the compiler types the read.
// The read raises an error when it runs, so the value never comes.
int32_t GetlessReadType(const BiSymbol* property);

// The kind of the one cell the instruction pushes; Unknown when it pushes
// none or more than one.
CellKind PushedKind(const int32_t* code, const DecodedInstruction& instruction);

// The cells the instruction reads: for each, demand(below, kind) with the
// cell's distance below the top and the kind it must hold; a false answer
// stops the walk, and TakenKinds returns false. constantBelow gives the
// constant a cell holds where the pass knows it (INT64_MIN otherwise); pops
// is the number of cells the instruction takes.
using KindDemand = std::function<bool(int32_t below, CellKind kind)>;
using KnownConstant = std::function<int64_t(int32_t below)>;
bool TakenKinds(const int32_t* code, const DecodedInstruction& instruction, int32_t pops,
                const KnownConstant& constantBelow, const KindDemand& demand);
