#pragma once
#include <cstdint>

#include "symbols/builtin_slots.h"
#include "values/bivaluecell.h"

// The built-in table: the run-time routine of each slot 0 to 177, called
// from p-code by opcode 6 through the calling shape of its slot. One table
// serves every code page: the compiler always picks the character forms and
// the routines themselves walk characters of the engine's code page.
//
// A routine is registered with its slot's typed signature (the
// BUILTIN_ROUTINE line of builtin_slots.def), so a routine of the wrong
// type does not compile. A slot without a routine raises error 423 naming
// the built-in when p-code calls it.

// The typed routine pointer of a slot.
template <BuiltInSlot S>
struct BuiltInRoutineType {
  using type = void;  // a slot without a routine of its own (an opcode)
};
#define BUILTIN(...)
#define BUILTIN_ROUTINE(slot, routine, result, ...)                                    \
  template <>                                                                          \
  struct BuiltInRoutineType<static_cast<BuiltInSlot>(slot)> {                          \
    using type = result (*)(__VA_ARGS__);                                              \
  };
#include "symbols/builtin_slots.def"
#undef BUILTIN_ROUTINE
#undef BUILTIN

template <BuiltInSlot S>
using BuiltInRoutineOf = typename BuiltInRoutineType<S>::type;

// A routine with its type erased, as the table holds it.
using BuiltInRoutine = void (*)();

// Raises 423 naming the built-in of a slot that has no routine.
[[noreturn]] void RaiseMissingRoutine(int32_t slot);

// Stores the routine of a slot; returns the one it replaces (NULL when the
// slot had none).
BuiltInRoutine ExchangeBuiltInRoutine(int32_t slot, BuiltInRoutine routine);

template <BuiltInSlot S>
BuiltInRoutineOf<S> RegisterBuiltIn(BuiltInRoutineOf<S> routine) {
  return reinterpret_cast<BuiltInRoutineOf<S>>(
      ExchangeBuiltInRoutine(static_cast<int32_t>(S), reinterpret_cast<BuiltInRoutine>(routine)));
}

// The routine of a slot, cast back to its type by the caller; NULL for a
// slot without one and for numbers outside 0 to 177.
BuiltInRoutine BuiltInHandler(int32_t slot);

template <BuiltInSlot S>
BuiltInRoutineOf<S> BuiltInRoutineAt() {
  return reinterpret_cast<BuiltInRoutineOf<S>>(BuiltInHandler(static_cast<int32_t>(S)));
}

// The five slots that differ between hosts: each host registers its own.
struct BuiltInHostRoutines {
  BuiltInRoutineOf<BuiltInSlot::Beep> beep;
  BuiltInRoutineOf<BuiltInSlot::Command_> command;
  BuiltInRoutineOf<BuiltInSlot::EnvironIdx> environIdx;
  BuiltInRoutineOf<BuiltInSlot::InputBox_> inputBox;
  BuiltInRoutineOf<BuiltInSlot::MsgBox> msgBox;
};
// Registers the host's five routines; returns the ones they replace.
BuiltInHostRoutines RegisterHostBuiltIns(const BuiltInHostRoutines& host);

// Opcode 6: calls the routine of the slot on the arguments below *top and
// leaves its result there. *pc is at the operand words that follow the
// slot (the object number of slots 126, 174 and 177) and is moved past
// them. Returns 0, or -1 for a slot outside 0 to 177 (nothing is called).
// A slot that opcode 6 never calls is an internal error.
int32_t CallBuiltIn(int32_t slot, int32_t** pc, ValueCell** top);
