#pragma once
#include <cstdint>
#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievprim.h"
#include "symbols/bisym_objects.h"
#include "values/biarray.h"

// The instructions the evaluation loop runs inline because programs spend
// most of their time in them: moves of Integer, Long, Single and Double
// values between variables and the stack, their constants, whole-number
// arithmetic, typed comparisons, the Next of a For loop counting a local
// by one or by a step, and the common cases of one-dimensional array
// elements, Long-Integer conversions and constant stores and increments of
// locals. The ops that answer false leave everything as it was: the loop
// then runs the instruction's handler, which reports the error. Each does exactly what its family's handler does,
// errors included; pc is at the word after the opcode.
//
// They work on the loop's own copy of pc, top and locals (Registers), which
// the compiler keeps in machine registers; an error is raised only after the
// copy is written back to the run's registers, where the error search reads
// the failing position.

namespace hot {

struct Registers {
  int32_t* pc;
  ValueCell* top;
  uint8_t* locals;
};

// Writes the copy back and raises the error.
[[gnu::cold, gnu::noinline]] inline void RaiseAt(EvalRegisters& r, int32_t* pc, ValueCell* top,
                                                  int32_t error) {
  r.pc = pc;
  r.top = top;
  RaiseError(error);
}

// Bytes of a scalar of the inline member types.
constexpr size_t ScalarBytes(int32_t type) {
  return type == kTypeInteger ? 2 : (type == kTypeDouble ? 8 : 4);
}

inline uint8_t* ModuleAddress(Registers& h, EvalRegisters& r) {
  auto* storage = static_cast<uint8_t*>(ObjectStorage(h.pc[0]));
  if (!storage) RaiseAt(r, h.pc, h.top, kInternalError);
  uint8_t* address = storage + h.pc[1];
  h.pc += 2;
  return address;
}

inline uint8_t* FrameAddress(Registers& h) { return h.locals + *h.pc++; }

inline uint8_t* RefAddress(Registers& h) {
  uint8_t* base;
  std::memcpy(&base, h.locals + h.pc[0], sizeof base);
  uint8_t* address = base + h.pc[1];
  h.pc += 2;
  return address;
}

template <int32_t kType>
void Push(Registers& h, const uint8_t* address) {
  std::memcpy(h.top++, address, ScalarBytes(kType));
}

template <int32_t kType>
void Pop(Registers& h, uint8_t* address) {
  std::memcpy(address, --h.top, ScalarBytes(kType));
}

template <int32_t kType>
void PushConstant(Registers& h) {
  ValueCell* cell = h.top++;
  *cell = {};
  if constexpr (kType == kTypeInteger) {
    cell->integer = static_cast<int16_t>(*h.pc++);
  } else {
    std::memcpy(cell, h.pc, ScalarBytes(kType));
    h.pc += ScalarBytes(kType) / 4;
  }
}

// Integer and Long +, - and *: a result outside the type raises 6.
enum class Arith { Add, Subtract, Multiply };

// a op b into result; true when the result is outside the type.
template <typename T, Arith kOp>
bool WholeOverflows(T a, T b, T* result) {
  if constexpr (kOp == Arith::Add) return __builtin_add_overflow(a, b, result);
  if constexpr (kOp == Arith::Subtract) return __builtin_sub_overflow(a, b, result);
  if constexpr (kOp == Arith::Multiply) return __builtin_mul_overflow(a, b, result);
}

template <typename T, Arith kOp>
void Whole(Registers& h, EvalRegisters& r) {
  ValueCell* left = (h.top -= 1) - 1;
  T a, b, result;
  std::memcpy(&a, left, sizeof a);
  std::memcpy(&b, left + 1, sizeof b);
  if (WholeOverflows<T, kOp>(a, b, &result)) RaiseAt(r, h.pc, h.top, kValueAboveRange);
  std::memcpy(left, &result, sizeof result);
}

// Whole-number Mod: the remainder with the dividend's sign; -1 gives 0.
// The caller has ruled out a zero divisor.
template <typename T>
T WholeRemainder(T a, T b) {
  return b == -1 ? T{0} : static_cast<T>(a % b);
}

template <typename T>
void WholeMod(Registers& h, EvalRegisters& r) {
  ValueCell* left = (h.top -= 1) - 1;
  T a, b;
  std::memcpy(&a, left, sizeof a);
  std::memcpy(&b, left + 1, sizeof b);
  if (b == 0) RaiseAt(r, h.pc, h.top, kDivisionByZero);
  T result = WholeRemainder(a, b);
  std::memcpy(left, &result, sizeof result);
}

// The comparisons leave an Integer True (-1) or False (0); floating ones
// hold only between ordered values, except <>.
enum class Relation { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

template <typename T, Relation kRelation>
bool Holds(T a, T b) {
  if constexpr (kRelation == Relation::Less) return a < b;
  if constexpr (kRelation == Relation::LessEqual) return a <= b;
  if constexpr (kRelation == Relation::Greater) return a > b;
  if constexpr (kRelation == Relation::GreaterEqual) return a >= b;
  if constexpr (kRelation == Relation::Equal) return a == b;
  if constexpr (kRelation == Relation::NotEqual) return !(a == b);
}

template <typename T, Relation kRelation>
void Compare(Registers& h) {
  ValueCell* left = (h.top -= 1) - 1;
  T a, b;
  std::memcpy(&a, left, sizeof a);
  std::memcpy(&b, left + 1, sizeof b);
  const bool holds = Holds<T, kRelation>(a, b);
  *left = {};
  left->integer = holds ? -1 : 0;
}

// Next of a local Integer or Long counter, by 1 or by the step local: a
// sum outside the type raises 6 and leaves the counter as it was; the loop
// goes on while counter <= limit (a negative step: >=).
template <typename T, bool kStepped>
void NextFrame(Registers& h, EvalRegisters& r, const int32_t* codeBase) {
  uint8_t* counter = h.locals + h.pc[0];
  const uint8_t* limitAt = h.locals + h.pc[1];
  T by = 1;
  if constexpr (kStepped) std::memcpy(&by, h.locals + h.pc[2], sizeof by);
  int32_t label = h.pc[kStepped ? 3 : 2];
  h.pc += kStepped ? 4 : 3;
  T value, limit;
  std::memcpy(&value, counter, sizeof value);
  std::memcpy(&limit, limitAt, sizeof limit);
  if (__builtin_add_overflow(value, by, &value)) RaiseAt(r, h.pc, h.top, kValueAboveRange);
  std::memcpy(counter, &value, sizeof value);
  if (by >= 0 ? value <= limit : value >= limit) h.pc = const_cast<int32_t*>(codeBase) + label;
}

// Opcode 308 + t or 326 + t (operands: the array's location mode and
// offset) on an array in the frame or through a reference in it: its
// descriptor, or NULL for another location or a null reference. The mode
// comes first: a module array's code may run with no frame locals.
inline const ArrayDescriptor* FrameArray(uint8_t* locals, const int32_t* operands) {
  const int32_t mode = operands[0];
  if (mode != 0 && mode != 1) return nullptr;
  uint8_t* address = locals + operands[1];
  if (mode == 0) return reinterpret_cast<const ArrayDescriptor*>(address);
  const ArrayDescriptor* referenced;
  std::memcpy(&referenced, static_cast<const void*>(address), sizeof referenced);
  return referenced;
}

// The element of a one-dimensional array with data that the subscript
// names, or NULL when the handler must decide (no bounds or data, out of
// range, more dimensions).
inline uint8_t* ElementOf(const ArrayDescriptor* array, int32_t subscript) {
  if (array->dimensionCount != 1 || !array->data || !array->bounds) return nullptr;
  const ArrayBound bound = array->bounds[0];
  const int64_t index = static_cast<int64_t>(subscript) - bound.lower;
  if (index < 0 || index >= bound.count) return nullptr;
  return static_cast<uint8_t*>(array->data) + static_cast<size_t>(index) * array->elementSize;
}

// The element a frame or referenced array's subscript names, or NULL when
// the handler must decide.
inline uint8_t* ElementAt(const Registers& h, const int32_t* operands, int32_t subscript) {
  const ArrayDescriptor* array = FrameArray(h.locals, operands);
  return array ? ElementOf(array, subscript) : nullptr;
}

template <int32_t kType>
bool LoadElement(Registers& h) {
  ValueCell* cell = h.top - 1;
  const uint8_t* element = ElementAt(h, h.pc, cell->integer);
  if (!element) return false;
  *cell = {};
  std::memcpy(cell, element, ScalarBytes(kType));
  h.pc += 2;
  return true;
}

// The value on top, the subscript below it.
template <int32_t kType>
bool StoreElement(Registers& h) {
  uint8_t* element = ElementAt(h, h.pc, h.top[-2].integer);
  if (!element) return false;
  std::memcpy(element, h.top - 1, ScalarBytes(kType));
  h.top -= 2;
  h.pc += 2;
  return true;
}

// A Long that fits becomes an Integer.
inline bool IntegerFromLong(Registers& h) {
  ValueCell* cell = h.top - 1;
  const int32_t value = cell->longValue;
  if (value < -32768 || value > 32767) return false;
  *cell = {};
  cell->integer = static_cast<int16_t>(value);
  return true;
}

inline void LongFromInteger(Registers& h) {
  ValueCell* cell = h.top - 1;
  const int32_t value = cell->integer;
  *cell = {};
  cell->longValue = value;
}

// A local Integer or Long plus 1 (opcode 700 + t); false on overflow.
template <typename T>
bool IncrementFrame(Registers& h) {
  uint8_t* address = h.locals + h.pc[0];
  T value;
  std::memcpy(&value, address, sizeof value);
  if (__builtin_add_overflow(value, T{1}, &value)) return false;
  std::memcpy(address, &value, sizeof value);
  h.pc += 1;
  return true;
}

// A constant stored in a local of an inline type.
template <int32_t kType>
void SetFrame(Registers& h) {
  uint8_t* address = h.locals + *h.pc++;
  if constexpr (kType == kTypeInteger) {
    const auto value = static_cast<int16_t>(*h.pc);
    std::memcpy(address, &value, sizeof value);
  } else {
    std::memcpy(address, h.pc, ScalarBytes(kType));
  }
  h.pc += kType == kTypeDouble ? 2 : 1;
}

}  // namespace hot
