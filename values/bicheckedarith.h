#pragma once
#include <cstdint>

// Arithmetic that reports overflow instead of wrapping, shared by the
// typed instructions, the Variant operators and constant folding.

// Integer and Long: 0 with *result set, or 1 when the exact result does
// not fit (nothing stored).
int32_t CheckedIntegerAdd(int16_t a, int16_t b, int16_t* result);
int32_t CheckedIntegerSubtract(int16_t a, int16_t b, int16_t* result);
int32_t CheckedIntegerMultiply(int16_t a, int16_t b, int16_t* result);
int32_t CheckedLongAdd(int32_t a, int32_t b, int32_t* result);
int32_t CheckedLongSubtract(int32_t a, int32_t b, int32_t* result);
int32_t CheckedLongMultiply(int32_t a, int32_t b, int32_t* result);

// Single and Double: the operation's magnitude, taken in extended
// precision, gives 1 (overflow) above the type's maximum or when it is NaN
// or infinite, and 2 (underflow) in the denormal range (from the smallest
// denormal, 1.4013e-45 or 4.94065645841247e-324, to 1.1754944e-38 or
// 2.2250738585072014e-308), with nothing stored; otherwise 0 with the
// correctly rounded result stored.
// Callers raise 6 for 1 and 8 for 2, or fall back to Double.
int32_t SingleAdd(float* result, float left, float right);
int32_t SingleSubtract(float* result, float left, float right);
int32_t SingleMultiply(float* result, float left, float right);
int32_t SingleDivide(float* result, float left, float right);
int32_t DoubleAdd(double* result, double left, double right);
int32_t DoubleSubtract(double* result, double left, double right);
int32_t DoubleMultiply(double* result, double left, double right);
int32_t DoubleDivide(double* result, double left, double right);

// Built-in slot 176: a value strictly inside the Single range rounded to
// Single precision; any other value unchanged.
double ZbiBuiltIn_RoundToSingle(double value);
