#pragma once
#include <cstddef>
#include <cstdint>

#include "interpreter/bibuiltin_call.h"
#include "interpreter/bibuiltin_forms.h"

// The calling shapes: one adapter for each, which reads the arguments of a
// call from the value stack, calls the slot's routine and places its
// result. The slot's adapter is the shape's adapter for the routine type
// of the slot; a plain slot's routine is checked against the value kinds
// its slot declares.

struct BiSymbol;
struct ObjectRef;

// Whether the routine's parameter and result types are the value kinds the
// slot declares.
template <int32_t Slot, typename Result, typename... Args>
constexpr bool RoutineMatchesForm() {
  constexpr BuiltInForm form = kBuiltInForms[Slot];
  constexpr BuiltInValue kinds[] = {ValueKindOf<Args>()..., BuiltInValue::None};
  if (form.result != ValueKindOf<Result>() || form.argumentCount != sizeof...(Args)) return false;
  for (size_t i = 0; i < sizeof...(Args); ++i) {
    if (form.arguments[i] != kinds[i]) return false;
  }
  return true;
}

// Plain shape, a routine that returns its value (or nothing).
template <int32_t Slot, typename Result, typename... Args>
void CallValueResult(BuiltInCall& call, Result (*routine)(Args...)) {
  static_assert(RoutineMatchesForm<Slot, Result, Args...>(), "routine and slot disagree");
  constexpr uint32_t count = sizeof...(Args);
  ValueCell* deepest = ArgumentCells(call, count, !std::is_void_v<Result>);
  const ValueCell* first = *call.top - 1;
  if constexpr (std::is_void_v<Result>) {
    CallWithCells<Args...>(routine, first);
    *call.top = deepest;
  } else {
    Result result = CallWithCells<Args...>(routine, first);
    StoreResult(deepest, result);
    *call.top = deepest + 1;
  }
}

// Plain shape, a routine that writes a Variant result into the buffer it
// gets first.
template <int32_t Slot, typename... Args>
void CallVariantResult(BuiltInCall& call, VARIANT* (*routine)(VARIANT*, Args...)) {
  static_assert(RoutineMatchesForm<Slot, VARIANT, Args...>(), "routine and slot disagree");
  ValueCell* deepest = ArgumentCells(call, sizeof...(Args), true);
  VARIANT result;
  CallWithCells<Args...>([&](Args... arguments) { routine(&result, arguments...); },
                         *call.top - 1);
  StoreResult(deepest, result);
  *call.top = deepest + 1;
}

template <typename Routine>
inline constexpr bool kVariantResult = false;
template <typename... Args>
inline constexpr bool kVariantResult<VARIANT* (*)(VARIANT*, Args...)> = true;

template <int32_t Slot, typename Routine>
void CallPlain(BuiltInCall& call, Routine routine) {
  if constexpr (kVariantResult<Routine>) CallVariantResult<Slot>(call, routine);
  else CallValueResult<Slot>(call, routine);
}

// The shapes with a count or a layout of their own.
void CallInPlace(BuiltInCall& call, void (*routine)(VARIANT*));
void CallChoose(BuiltInCall& call, VARIANT* (*routine)(VARIANT*, int16_t, int16_t, ValueCell*));
void CallSwitch(BuiltInCall& call, VARIANT* (*routine)(VARIANT*, int16_t, ValueCell*));
void CallClose(BuiltInCall& call, void (*routine)(int16_t, int16_t*));
void CallInputBox(BuiltInCall& call,
                  BiString (*routine)(BiString, BiString, BiString, int32_t, int32_t));
void CallRecordIo(BuiltInCall& call, void (*routine)(int16_t, int32_t, int32_t, void*));
void CallWrite(BuiltInCall& call, void (*routine)(int16_t, int16_t, void*));
void CallEventBinding(BuiltInCall& call, void (*routine)(ObjectRef*, BiString, BiSymbol*));
void CallEventBinding(BuiltInCall& call, void (*routine)(BiSymbol*, BiString, ObjectRef*));
// New takes its instance from slot 174's routine through NewClassInstance.
void CallNew(BuiltInCall& call);

// The adapter of a slot: its shape's adapter for its routine type.
template <int32_t Slot>
void AdaptSlot(BuiltInCall& call) {
  using Routine = BuiltInRoutineOf<static_cast<BuiltInSlot>(Slot)>;
  const auto routine = reinterpret_cast<Routine>(call.routine);
  constexpr BuiltInShape shape = kBuiltInForms[Slot].shape;
  if constexpr (shape == BuiltInShape::Plain) CallPlain<Slot>(call, routine);
  else if constexpr (shape == BuiltInShape::InPlace) CallInPlace(call, routine);
  else if constexpr (shape == BuiltInShape::Choose) CallChoose(call, routine);
  else if constexpr (shape == BuiltInShape::Switch) CallSwitch(call, routine);
  else if constexpr (shape == BuiltInShape::Close) CallClose(call, routine);
  else if constexpr (shape == BuiltInShape::InputBox) CallInputBox(call, routine);
  else if constexpr (shape == BuiltInShape::RecordIo) CallRecordIo(call, routine);
  else if constexpr (shape == BuiltInShape::Write) CallWrite(call, routine);
  else if constexpr (shape == BuiltInShape::EventBinding) CallEventBinding(call, routine);
  else if constexpr (shape == BuiltInShape::New) CallNew(call);
  else static_assert(Slot < 0, "no adapter for this shape");
}

// NULL for the slots opcode 6 never calls: opcodes of their own and the
// general call's statements.
template <int32_t Slot>
constexpr BuiltInAdapter AdapterOfSlot() {
  constexpr BuiltInShape shape = kBuiltInForms[Slot].shape;
  if constexpr (shape == BuiltInShape::Opcode || shape == BuiltInShape::GeneralCall)
    return nullptr;
  else
    return &AdaptSlot<Slot>;
}
