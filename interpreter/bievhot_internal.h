#pragma once
#include <cstdint>
#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievprim.h"
#include "symbols/bisym_objects.h"

// The instructions the evaluation loop runs inline because programs spend
// most of their time in them: moves of Integer, Long, Single and Double
// values between variables and the stack, their constants, whole-number
// arithmetic, typed comparisons and the Next of a For loop counting a local
// by one or by a step. Each does exactly what its family's handler does,
// errors included; pc is at the word after the opcode.

namespace hot {

// Bytes of a scalar of the inline member types.
constexpr size_t ScalarBytes(int32_t type) {
  return type == kTypeInteger ? 2 : (type == kTypeDouble ? 8 : 4);
}

inline uint8_t* ModuleAddress(EvalRegisters& r) {
  auto* storage = static_cast<uint8_t*>(ObjectStorage(r.pc[0]));
  if (!storage) RaiseError(kInternalError);
  uint8_t* address = storage + r.pc[1];
  r.pc += 2;
  return address;
}

inline uint8_t* FrameAddress(EvalRegisters& r) { return r.locals + *r.pc++; }

inline uint8_t* RefAddress(EvalRegisters& r) {
  uint8_t* base;
  std::memcpy(&base, r.locals + r.pc[0], sizeof base);
  uint8_t* address = base + r.pc[1];
  r.pc += 2;
  return address;
}

template <int32_t kType>
void Push(EvalRegisters& r, const uint8_t* address) {
  std::memcpy(r.top++, address, ScalarBytes(kType));
}

template <int32_t kType>
void Pop(EvalRegisters& r, uint8_t* address) {
  std::memcpy(address, --r.top, ScalarBytes(kType));
}

template <int32_t kType>
void PushConstant(EvalRegisters& r) {
  ValueCell* cell = r.top++;
  *cell = {};
  if constexpr (kType == kTypeInteger) {
    cell->integer = static_cast<int16_t>(*r.pc++);
  } else {
    std::memcpy(cell, r.pc, ScalarBytes(kType));
    r.pc += ScalarBytes(kType) / 4;
  }
}

// Integer and Long +, - and *: a result outside the type raises 6.
enum class Arith { Add, Subtract, Multiply };

template <typename T, Arith kOp>
void Whole(EvalRegisters& r) {
  ValueCell* left = (r.top -= 1) - 1;
  T a, b, result;
  std::memcpy(&a, left, sizeof a);
  std::memcpy(&b, left + 1, sizeof b);
  bool overflow;
  if constexpr (kOp == Arith::Add) overflow = __builtin_add_overflow(a, b, &result);
  if constexpr (kOp == Arith::Subtract) overflow = __builtin_sub_overflow(a, b, &result);
  if constexpr (kOp == Arith::Multiply) overflow = __builtin_mul_overflow(a, b, &result);
  if (overflow) RaiseError(kValueAboveRange);
  std::memcpy(left, &result, sizeof result);
}

// Whole-number Mod: the remainder with the dividend's sign; -1 gives 0.
template <typename T>
void WholeMod(EvalRegisters& r) {
  ValueCell* left = (r.top -= 1) - 1;
  T a, b;
  std::memcpy(&a, left, sizeof a);
  std::memcpy(&b, left + 1, sizeof b);
  if (b == 0) RaiseError(kDivisionByZero);
  T result = b == -1 ? T{0} : static_cast<T>(a % b);
  std::memcpy(left, &result, sizeof result);
}

// The comparisons leave an Integer True (-1) or False (0); floating ones
// hold only between ordered values, except <>.
enum class Relation { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

template <typename T, Relation kRelation>
void Compare(EvalRegisters& r) {
  ValueCell* left = (r.top -= 1) - 1;
  T a, b;
  std::memcpy(&a, left, sizeof a);
  std::memcpy(&b, left + 1, sizeof b);
  bool holds;
  if constexpr (kRelation == Relation::Less) holds = a < b;
  if constexpr (kRelation == Relation::LessEqual) holds = a <= b;
  if constexpr (kRelation == Relation::Greater) holds = a > b;
  if constexpr (kRelation == Relation::GreaterEqual) holds = a >= b;
  if constexpr (kRelation == Relation::Equal) holds = a == b;
  if constexpr (kRelation == Relation::NotEqual) holds = !(a == b);
  *left = {};
  left->integer = holds ? -1 : 0;
}

// Next of a local Integer or Long counter, by 1 or by the step local: a
// sum outside the type raises 6 and leaves the counter as it was; the loop
// goes on while counter <= limit (a negative step: >=).
template <typename T, bool kStepped>
void NextFrame(EvalRegisters& r, const int32_t* codeBase) {
  uint8_t* counter = r.locals + r.pc[0];
  const uint8_t* limitAt = r.locals + r.pc[1];
  T by = 1;
  if constexpr (kStepped) std::memcpy(&by, r.locals + r.pc[2], sizeof by);
  int32_t label = r.pc[kStepped ? 3 : 2];
  r.pc += kStepped ? 4 : 3;
  T value, limit;
  std::memcpy(&value, counter, sizeof value);
  std::memcpy(&limit, limitAt, sizeof limit);
  if (__builtin_add_overflow(value, by, &value)) RaiseError(kValueAboveRange);
  std::memcpy(counter, &value, sizeof value);
  if (by >= 0 ? value <= limit : value >= limit) r.pc = const_cast<int32_t*>(codeBase) + label;
}

}  // namespace hot
