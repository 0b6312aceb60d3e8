#include "values/bicheckedarith.h"

#include <cfloat>
#include <cmath>
#include <functional>

namespace {

constexpr int32_t kFits = 0;
constexpr int32_t kOverflow = 1;
constexpr int32_t kUnderflow = 2;

// The whole-number forms of the operations (std::plus<> and its kin, which
// the floating forms use as they are): they tell whether the result wrapped.
template <typename T>
bool Overflows(std::plus<>, T a, T b, T* value) {
  return __builtin_add_overflow(a, b, value);
}

template <typename T>
bool Overflows(std::minus<>, T a, T b, T* value) {
  return __builtin_sub_overflow(a, b, value);
}

template <typename T>
bool Overflows(std::multiplies<>, T a, T b, T* value) {
  return __builtin_mul_overflow(a, b, value);
}

// Integer and Long: the result stored only when it fits.
template <class Operation, typename T>
int32_t CheckedWhole(T a, T b, T* result) {
  T value;
  if (Overflows(Operation{}, a, b, &value)) return kOverflow;
  *result = value;
  return kFits;
}

// The range class of an exact magnitude for Single or Double results. NaN
// and infinity (from operands that are themselves out of range) never fit.
// The denormal range starts at the smallest denormal itself.
int32_t SingleRange(long double exact) {
  long double magnitude = std::fabs(exact);
  if (!(magnitude <= FLT_MAX)) return kOverflow;
  if (magnitude >= FLT_TRUE_MIN && magnitude <= 1.1754944e-38L) return kUnderflow;
  return kFits;
}

int32_t DoubleRange(long double exact) {
  long double magnitude = std::fabs(exact);
  if (!(magnitude <= DBL_MAX)) return kOverflow;
  if (magnitude >= DBL_TRUE_MIN && magnitude <= 2.2250738585072014e-308L) return kUnderflow;
  return kFits;
}

// A Single operation is exact enough in Double for its range test, and
// rounding that Double to Single rounds the exact result correctly.
template <class Operation>
int32_t SingleOperation(float* result, float left, float right) {
  double exact = Operation{}(double{left}, double{right});
  int32_t range = SingleRange(exact);
  if (range == kFits) *result = static_cast<float>(exact);
  return range;
}

// A Double operation is tested in extended precision and stored as the
// Double operation rounds it.
template <class Operation>
int32_t DoubleOperation(double* result, double left, double right) {
  long double exact = Operation{}(static_cast<long double>(left), static_cast<long double>(right));
  int32_t range = DoubleRange(exact);
  if (range == kFits) *result = Operation{}(left, right);
  return range;
}

}  // namespace

int32_t CheckedIntegerAdd(int16_t a, int16_t b, int16_t* result) {
  return CheckedWhole<std::plus<>>(a, b, result);
}

int32_t CheckedIntegerSubtract(int16_t a, int16_t b, int16_t* result) {
  return CheckedWhole<std::minus<>>(a, b, result);
}

int32_t CheckedIntegerMultiply(int16_t a, int16_t b, int16_t* result) {
  return CheckedWhole<std::multiplies<>>(a, b, result);
}

int32_t CheckedLongAdd(int32_t a, int32_t b, int32_t* result) {
  return CheckedWhole<std::plus<>>(a, b, result);
}

int32_t CheckedLongSubtract(int32_t a, int32_t b, int32_t* result) {
  return CheckedWhole<std::minus<>>(a, b, result);
}

int32_t CheckedLongMultiply(int32_t a, int32_t b, int32_t* result) {
  return CheckedWhole<std::multiplies<>>(a, b, result);
}

int32_t SingleAdd(float* result, float left, float right) {
  return SingleOperation<std::plus<>>(result, left, right);
}

int32_t SingleSubtract(float* result, float left, float right) {
  return SingleOperation<std::minus<>>(result, left, right);
}

int32_t SingleMultiply(float* result, float left, float right) {
  return SingleOperation<std::multiplies<>>(result, left, right);
}

int32_t SingleDivide(float* result, float left, float right) {
  return SingleOperation<std::divides<>>(result, left, right);
}

int32_t DoubleAdd(double* result, double left, double right) {
  return DoubleOperation<std::plus<>>(result, left, right);
}

int32_t DoubleSubtract(double* result, double left, double right) {
  return DoubleOperation<std::minus<>>(result, left, right);
}

int32_t DoubleMultiply(double* result, double left, double right) {
  return DoubleOperation<std::multiplies<>>(result, left, right);
}

int32_t DoubleDivide(double* result, double left, double right) {
  return DoubleOperation<std::divides<>>(result, left, right);
}

double ZbiBuiltIn_RoundToSingle(double value) {
  if (std::fabs(value) < 3.4028235e38) return static_cast<float>(value);
  return value;
}
