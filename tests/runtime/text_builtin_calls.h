#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "builtins_fixture.h"
#include "tests/platform/engine_locale.h"
#include "values/bistringvalue.h"

// Calls of the String forms of the text built-ins in tests: the argument a
// new temporary (so that a routine that fails to free it shows as a leak),
// the result's text read and the result freed.

inline std::string Taken(BiString result) {
  std::string text = TextOf(result);
  FreeTemporaryString(result.text, result.length);
  return text;
}

// The text, or "error N" for a raised run-time error.
inline std::string StringOutcome(const std::function<BiString()>& call) {
  std::string text;
  int32_t error = RaisedBy([&] { text = Taken(call()); });
  return error ? "error " + std::to_string(error) : text;
}

inline BiString Temporary(std::string_view text) { return TemporaryStringOf(text); }

// A String variable's value: owned by the test, not temporary.
struct StringVariable {
  BiString value;
  explicit StringVariable(std::string_view text) : value(TemporaryStringOf(text)) {
    value.length &= BiStringLengthMask;
  }
  ~StringVariable() { FreeString(value.text, value.length); }
  std::string Text() const { return TextOf(value); }
};

// A Variant result or value described: its text, "Null", or "error N".
inline std::string VariantOutcome(const std::function<void(VARIANT*)>& call) {
  VARIANT result;
  VariantInit(&result);
  int32_t error = RaisedBy([&] { call(&result); });
  std::string text = error ? "error " + std::to_string(error) : Describe(result);
  ClearVariant(&result);
  return text;
}

