#pragma once
#include <cstdint>
#include <cstring>

#include "interpreter/bievhot_internal.h"
#include "symbols/opcodes.h"

// Common pairs and triples of instructions that the evaluation loop runs as
// one when the first of them finds the others right behind it: a typed
// comparison and the jump that takes its result, arithmetic and the store
// into a local that takes its result, a Next and a load of a local right
// where the loop goes on (bievprim.cpp), a Long subscript converted
// to Integer and used at once by an element load or a constant store, an
// element so loaded compared with a constant and the jump that takes the
// outcome, a constant and the arithmetic that takes it, two locals and
// the arithmetic that takes them, a load and the store into a local that
// takes the value. The stored code is not
// changed; a breakpoint planted on a later instruction of the group changes
// its opcode word, so the group no longer matches and each runs alone.
//
// The loop runs a group only while the budget holds a unit for each of its
// instructions, so the break poll comes at the same instruction as when
// they run one by one. Each op does exactly what its instructions do one
// after the other, errors included (raised at the position and stack depth
// the failing instruction would have had); those that answer false change
// nothing, and the first instruction then runs alone. pc is at the word
// after the first opcode.

namespace hot {

// A comparison followed by a jump if false on an Integer: compares the two
// top cells, pops them and jumps when the relation does not hold.
template <typename T, Relation kRelation>
void CompareAndJumpIfFalse(Registers& h, const int32_t* codeBase) {
  T a, b;
  std::memcpy(&a, h.top - 2, sizeof a);
  std::memcpy(&b, h.top - 1, sizeof b);
  h.top -= 2;
  const int32_t label = h.pc[1];
  h.pc += 2;
  if (!Holds<T, kRelation>(a, b)) h.pc = const_cast<int32_t*>(codeBase) + label;
}

// A value loaded (from, with pc past the load's operands) and stored at
// once into a local of the same type by the next instruction: no cell of
// the stack between them.
template <int32_t kType>
void CopyIntoFrame(Registers& h, const uint8_t* from) {
  ++h.pc;
  std::memmove(FrameAddress(h), from, ScalarBytes(kType));
}

// Integer or Long arithmetic on the two top cells whose result the next
// instruction stores into a local of the same type: both are popped.
template <typename T, Arith kOp>
void WholeIntoFrame(Registers& h, EvalRegisters& r) {
  T a, b, result;
  std::memcpy(&a, h.top - 2, sizeof a);
  std::memcpy(&b, h.top - 1, sizeof b);
  if (WholeOverflows<T, kOp>(a, b, &result)) RaiseAt(r, h.pc, h.top - 1, kValueAboveRange);
  std::memcpy(h.locals + h.pc[1], &result, sizeof result);
  h.top -= 2;
  h.pc += 2;
}

// Two locals of type T loaded and the Integer or Long arithmetic that takes
// them (the next two instructions): the result is pushed.
template <typename T, Arith kOp>
void WholeOfLocals(Registers& h, EvalRegisters& r) {
  T a, b, result;
  std::memcpy(&a, h.locals + h.pc[0], sizeof a);
  std::memcpy(&b, h.locals + h.pc[2], sizeof b);
  h.pc += 4;
  if (WholeOverflows<T, kOp>(a, b, &result)) {
    std::memcpy(h.top, &a, sizeof a);
    std::memcpy(h.top + 1, &b, sizeof b);
    RaiseAt(r, h.pc, h.top + 1, kValueAboveRange);
  }
  std::memcpy(h.top++, &result, sizeof result);
}

// A whole-number constant of type T, a comparison of the top cell with it
// and a jump if false on the outcome: pops the top cell and jumps when the
// relation does not hold.
template <typename T, Relation kRelation>
void CompareConstantAndJumpIfFalse(Registers& h, const int32_t* codeBase);

// A Long that fits an Integer, converted and then used as the subscript of
// an element load of type kType (the next instruction): the top cell
// becomes the element.
template <int32_t kType>
bool LoadElementByLong(Registers& h) {
  ValueCell* cell = h.top - 1;
  const int32_t subscript = cell->longValue;
  if (subscript < -32768 || subscript > 32767) return false;
  const uint8_t* element = ElementAt(h, h.pc + 1, subscript);
  if (!element) return false;
  *cell = {};
  std::memcpy(cell, element, ScalarBytes(kType));
  h.pc += 3;
  return true;
}

// A Long that fits an Integer, converted and used as the subscript of an
// Integer element load, the element compared with an Integer constant and
// a jump if false on the outcome (the next four instructions): the
// subscript is popped. Inline, as every op here, so that the loop's
// registers stay in machine registers.
template <Relation kRelation>
[[gnu::always_inline]] inline bool ElementByLongCompareAndJumpIfFalse(Registers& h, const int32_t* codeBase) {
  const int32_t subscript = h.top[-1].longValue;
  if (subscript < -32768 || subscript > 32767) return false;
  const uint8_t* element = ElementAt(h, h.pc + 1, subscript);
  if (!element) return false;
  int16_t a;
  std::memcpy(&a, element, sizeof a);
  const auto b = static_cast<int16_t>(h.pc[4]);
  h.top -= 1;
  const int32_t label = h.pc[7];
  h.pc += 8;
  if (!Holds<int16_t, kRelation>(a, b)) h.pc = const_cast<int32_t*>(codeBase) + label;
  return true;
}

// A Long that fits an Integer, converted, then an Integer constant pushed
// and stored into the element the subscript names (the next two
// instructions): the subscript is popped.
inline bool StoreConstantByLong(Registers& h) {
  const int32_t subscript = h.top[-1].longValue;
  if (subscript < -32768 || subscript > 32767) return false;
  uint8_t* element = ElementAt(h, h.pc + 3, subscript);
  if (!element) return false;
  const auto value = static_cast<int16_t>(h.pc[1]);
  std::memcpy(element, &value, sizeof value);
  h.top -= 1;
  h.pc += 5;
  return true;
}

// A whole-number constant of type T and the arithmetic that takes it as
// its right operand (the next instruction) on the top cell.
template <typename T>
T WholeConstant(const Registers& h) {
  if constexpr (sizeof(T) == 2) {
    return static_cast<int16_t>(h.pc[0]);
  } else {
    int32_t value;
    std::memcpy(&value, h.pc, sizeof value);
    return static_cast<T>(value);
  }
}

// kWords: the words after the constant's opcode that the pair takes: its
// value and the arithmetic's opcode, or only the value where the value is
// the arithmetic's own immediate operand.
template <typename T, Arith kOp, int kWords = 2>
void WholeWithConstant(Registers& h, EvalRegisters& r) {
  const T b = WholeConstant<T>(h);
  h.pc += kWords;
  T a, result;
  std::memcpy(&a, h.top - 1, sizeof a);
  if (WholeOverflows<T, kOp>(a, b, &result)) RaiseAt(r, h.pc, h.top, kValueAboveRange);
  std::memcpy(h.top - 1, &result, sizeof result);
}

template <typename T>
void WholeModConstant(Registers& h, EvalRegisters& r) {
  const T b = WholeConstant<T>(h);
  h.pc += 2;
  if (b == 0) RaiseAt(r, h.pc, h.top, kDivisionByZero);
  T a;
  std::memcpy(&a, h.top - 1, sizeof a);
  const T result = WholeRemainder(a, b);
  std::memcpy(h.top - 1, &result, sizeof result);
}

template <typename T, Relation kRelation>
void CompareConstantAndJumpIfFalse(Registers& h, const int32_t* codeBase) {
  const T b = WholeConstant<T>(h);
  T a;
  std::memcpy(&a, h.top - 1, sizeof a);
  h.top -= 1;
  const int32_t label = h.pc[3];
  h.pc += 4;
  if (!Holds<T, kRelation>(a, b)) h.pc = const_cast<int32_t*>(codeBase) + label;
}

}  // namespace hot
