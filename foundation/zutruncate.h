#pragma once
#include <cmath>
#include <cstdint>

// A Double truncated toward zero to a 32-bit integer. NaN and values outside
// the range of a Long give 0x80000000 (INT32_MIN), as the processor's own
// conversion does, so the result is always defined.
inline int32_t TruncateToInt32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(std::trunc(value));
}
