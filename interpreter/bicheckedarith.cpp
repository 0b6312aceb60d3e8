/*
 * Arithmetic that reports a result out of range instead of letting it wrap or turn infinite.
 * Integer operations use the compiler's overflow builtins; floating ones compute in a wider type,
 * classify the magnitude and then store. Except for the rounding function at the end, each returns
 * 0, 1 for overflow or 2 for underflow, and writes *result only with 0.
 */
#include "interpreter/bicheckedarith.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr int32_t kFits = 0;
constexpr int32_t kOverflow = 1;
constexpr int32_t kUnderflow = 2;

template <typename T>
int32_t StoreIfFits(bool overflowed, T value, T* result) {
  if (overflowed) return kOverflow;
  *result = value;
  return kFits;
}

// The range class of an exact magnitude for Single or Double results.
int32_t SingleRange(long double exact) {
  long double magnitude = std::fabs(exact);
  // Infinity also lands here, so a nonzero value divided by zero reports overflow. A NaN fails
  // each comparison and counts as fitting.
  if (magnitude > FLT_MAX) return kOverflow;
  // Only the band of tiny nonzero results is underflow; anything below it fits and rounds towards
  // zero. 1e-20 * 1e-20 = 1e-40 gives 2, while 1e-30 * 1e-30 = 1e-60 gives 0 and stores 0.
  if (magnitude > 1.4013e-45L && magnitude <= 1.1754944e-38L) return kUnderflow;
  return kFits;
}

int32_t DoubleRange(long double exact) {
  long double magnitude = std::fabs(exact);
  if (magnitude > DBL_MAX) return kOverflow;
  // Same band for Double, with the lower end included: 1e-310 is underflow, but 1e-400 fits and is
  // stored as 0.
  if (magnitude >= 4.94065645841247e-324L && magnitude <= 2.2250738585072014e-308L)
    return kUnderflow;
  return kFits;
}

// A Single operation is exact enough in Double for its range test, and
// rounding that Double to Single rounds the exact result correctly.
int32_t SingleResult(double exact, float* result) {
  int32_t range = SingleRange(exact);
  if (range == kFits) *result = static_cast<float>(exact);
  return range;
}

// The exact value serves only the range test. The stored value is the caller's own Double
// operation, since narrowing the long double would round a second time.
int32_t DoubleResult(long double exact, double rounded, double* result) {
  int32_t range = DoubleRange(exact);
  if (range == kFits) *result = rounded;
  return range;
}

}  // namespace

int32_t CheckedIntegerAdd(int16_t a, int16_t b, int16_t* result) {
  int16_t value;
  // The builtin tests the true sum against the type of value: 30000 + 10000 = 40000 wraps to
  // -25536 and returns true, so the wrapped number is never stored.
  bool overflowed = __builtin_add_overflow(a, b, &value);
  return StoreIfFits(overflowed, value, result);
}

int32_t CheckedIntegerSubtract(int16_t a, int16_t b, int16_t* result) {
  int16_t value;
  bool overflowed = __builtin_sub_overflow(a, b, &value);
  return StoreIfFits(overflowed, value, result);
}

int32_t CheckedIntegerMultiply(int16_t a, int16_t b, int16_t* result) {
  int16_t value;
  bool overflowed = __builtin_mul_overflow(a, b, &value);
  return StoreIfFits(overflowed, value, result);
}

int32_t CheckedLongAdd(int32_t a, int32_t b, int32_t* result) {
  int32_t value;
  bool overflowed = __builtin_add_overflow(a, b, &value);
  return StoreIfFits(overflowed, value, result);
}

int32_t CheckedLongSubtract(int32_t a, int32_t b, int32_t* result) {
  int32_t value;
  bool overflowed = __builtin_sub_overflow(a, b, &value);
  return StoreIfFits(overflowed, value, result);
}

int32_t CheckedLongMultiply(int32_t a, int32_t b, int32_t* result) {
  int32_t value;
  bool overflowed = __builtin_mul_overflow(a, b, &value);
  return StoreIfFits(overflowed, value, result);
}

int32_t SingleAdd(float* result, float left, float right) {
  return SingleResult(double{left} + right, result);
}

int32_t SingleSubtract(float* result, float left, float right) {
  return SingleResult(double{left} - right, result);
}

int32_t SingleMultiply(float* result, float left, float right) {
  // Two 24-bit significands multiply to at most 48 bits, so the Double product is exact before its
  // range test.
  return SingleResult(double{left} * right, result);
}

int32_t SingleDivide(float* result, float left, float right) {
  return SingleResult(double{left} / right, result);
}

int32_t DoubleAdd(double* result, double left, double right) {
  return DoubleResult(static_cast<long double>(left) + right, left + right, result);
}

int32_t DoubleSubtract(double* result, double left, double right) {
  return DoubleResult(static_cast<long double>(left) - right, left - right, result);
}

int32_t DoubleMultiply(double* result, double left, double right) {
  return DoubleResult(static_cast<long double>(left) * right, left * right, result);
}

int32_t DoubleDivide(double* result, double left, double right) {
  return DoubleResult(static_cast<long double>(left) / right, left / right, result);
}

double ZbiBuiltIn_RoundToSingle(double value) {
  // Rounds to Single precision but stays a Double: 0.1 becomes about 0.100000001. Magnitudes at or
  // past the limit, infinities and NaN come back unchanged, so the narrowing cast never sees a
  // value beyond Single's range.
  if (std::fabs(value) < 3.4028235e38) return static_cast<float>(value);
  return value;
}
