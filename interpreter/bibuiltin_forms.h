#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "symbols/builtin_slots.h"

// The calling shape and value kinds of every slot, read from
// builtin_slots.def at compile time, so that each slot's adapter is chosen
// and its routine's signature checked while the interpreter is built.

struct BuiltInForm {
  BuiltInShape shape;
  BuiltInValue result;
  uint8_t argumentCount;
  BuiltInValue arguments[kBuiltInMaxArguments];
};

constexpr BuiltInForm MakeBuiltInForm(BuiltInShape shape, BuiltInValue result,
                                      std::initializer_list<BuiltInValue> arguments) {
  BuiltInForm form{shape, result, static_cast<uint8_t>(arguments.size()), {}};
  std::copy(arguments.begin(), arguments.end(), form.arguments);
  return form;
}

inline constexpr std::array<BuiltInForm, kBuiltInSlotCount> kBuiltInForms = [] {
  using enum BuiltInValue;
  return std::array<BuiltInForm, kBuiltInSlotCount>{{
#define BUILTIN(slot, name, keyword, shape, host, result, ...) \
  MakeBuiltInForm(BuiltInShape::shape, result, {__VA_ARGS__}),
#include "symbols/builtin_slots.def"
#undef BUILTIN
  }};
}();
