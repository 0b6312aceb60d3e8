#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "foundation/bistringcell.h"
#include "interpreter/bibuiltin.h"
#include "platform/oleauto.h"
#include "values/bivaluecell.h"

// One opcode-6 call as the calling shapes see it, and the reading of
// arguments from cells and placing of results into them. Arguments lie
// from the top cell down, the first argument nearest the top; a result
// takes the deepest argument cell (a new cell when there are none), which
// becomes the top; a call without a result pops its arguments.

struct BuiltInCall {
  int32_t slot;
  BuiltInRoutine routine;
  int32_t** pc;     // at the operand words after the slot
  ValueCell** top;  // the next free cell
};

using BuiltInAdapter = void (*)(BuiltInCall& call);

// The cell n below the top (n >= 1), read while the stack holds at least n
// cells in use; a shorter stack is an internal error.
ValueCell* CellBelowTop(const BuiltInCall& call, uint32_t n);
// The deepest of the top count cells, checked as above; when count is 0
// and a result is to be pushed, the stack must have room for it.
ValueCell* ArgumentCells(const BuiltInCall& call, uint32_t count, bool pushesResult);
// The next operand word.
inline int32_t NextOperand(BuiltInCall& call) { return *(*call.pc)++; }

// The C++ type of each value kind.
template <typename T>
constexpr BuiltInValue ValueKindOf() {
  if constexpr (std::is_void_v<T>) return BuiltInValue::None;
  else if constexpr (std::is_same_v<T, int16_t>) return BuiltInValue::Integer;
  else if constexpr (std::is_same_v<T, int32_t> || std::is_pointer_v<T>) return BuiltInValue::Long;
  else if constexpr (std::is_same_v<T, double>) return BuiltInValue::Double;
  else if constexpr (std::is_same_v<T, BiString>) return BuiltInValue::String;
  else if constexpr (std::is_same_v<T, VARIANT>) return BuiltInValue::Variant;
  else static_assert(!sizeof(T), "no value kind for this argument type");
}

// An argument of that type from its cell; a Variant is handed over as it
// stands (the routine owns it), an address is the cell's pointer.
template <typename T>
T ReadArgument(const ValueCell* cell) {
  if constexpr (std::is_same_v<T, int16_t>) return cell->integer;
  else if constexpr (std::is_same_v<T, int32_t>) return cell->longValue;
  else if constexpr (std::is_pointer_v<T>) return static_cast<T>(cell->address);
  else if constexpr (std::is_same_v<T, double>) return cell->doubleValue;
  else if constexpr (std::is_same_v<T, BiString>) return cell->string;
  else if constexpr (std::is_same_v<T, VARIANT>) return cell->variant;
  else static_assert(!sizeof(T), "no cell form for this argument type");
}

// The result in its cell, the rest of the cell cleared.
inline void StoreResult(ValueCell* cell, int16_t value) {
  *cell = {};
  cell->integer = value;
}
inline void StoreResult(ValueCell* cell, int32_t value) {
  *cell = {};
  cell->longValue = value;
}
inline void StoreResult(ValueCell* cell, double value) {
  *cell = {};
  cell->doubleValue = value;
}
inline void StoreResult(ValueCell* cell, BiString value) {
  *cell = {};
  cell->string = value;
}
inline void StoreResult(ValueCell* cell, const VARIANT& value) { cell->variant = value; }

// Calls the routine with the arguments read from the cells from first
// downwards, each as its parameter type.
template <typename... Args, typename Routine, size_t... I>
decltype(auto) CallWithCells(Routine routine, const ValueCell* first, std::index_sequence<I...>) {
  return routine(ReadArgument<Args>(first - I)...);
}

template <typename... Args, typename Routine>
decltype(auto) CallWithCells(Routine routine, const ValueCell* first) {
  return CallWithCells<Args...>(routine, first, std::index_sequence_for<Args...>{});
}
