#pragma once
#include <string_view>

#include "foundation/bistringcell.h"
#include "values/bistringvalue.h"

// Owns a String value for the length of a scope: a temporary's text is
// freed at the end, on every path, a raised error included.
class ScopedString {
public:
  explicit ScopedString(BiString value) : value_(value) {}
  ~ScopedString() { FreeTemporaryString(value_.text, value_.length); }
  ScopedString(const ScopedString&) = delete;
  ScopedString& operator=(const ScopedString&) = delete;

  std::string_view Text() const { return {value_.text, value_.length & BiStringLengthMask}; }

private:
  BiString value_;
};
