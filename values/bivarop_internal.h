#pragma once
#include <cstdint>

#include "platform/oleauto.h"

// What the routines of the Variant operator table share.
namespace varop {

using BinaryRoutine = void (*)(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right);
using UnaryRoutine = void (*)(VARIANT* result, VARIANT* operand);

// Values to store as results.
VARIANT IntegerValue(int16_t value);
VARIANT LongValue(int32_t value);
VARIANT SingleValue(float value);
VARIANT DoubleValue(double value);
VARIANT DateValue(double value);
VARIANT CurrencyValue(int64_t value);
VARIANT NullValue();
VARIANT BooleanResult(bool value);  // Integer -1 or 0

// Clears both operands, then stores the value as the result.
void Finish(VARIANT* result, VARIANT* left, VARIANT* right, const VARIANT& value);
// Clears both operands and the result, then raises the error: 6, 8 and 11
// through the arithmetic-error hook, others through RaiseError.
void Fail(VARIANT* result, VARIANT* left, VARIANT* right, int32_t number);
// Whether the comparison code holds for an order of -1, 0 or 1.
bool Holds(int32_t code, int order);
template <typename T>
int OrderOf(T a, T b) {
  return (a > b) - (a < b);
}

// The number of Integer, Long, Single, Double, Date, Boolean and Currency.
double DoubleOf(const VARIANT& value);
// A value as a 32-bit integer for the bitwise operators: Integer and Long
// as they are, Single, Double and Date rounded half to even, Currency by
// its whole-number rounding; false when it does not fit.
bool BitwiseLongOf(const VARIANT& value, int32_t* result);

// Binary routines, by the rules they serve.
void TypeMismatch(int32_t, VARIANT*, VARIANT*, VARIANT*);
void InternalError(int32_t, VARIANT*, VARIANT*, VARIANT*);
void CompareErrors(int32_t, VARIANT*, VARIANT*, VARIANT*);
void NullResult(int32_t, VARIANT*, VARIANT*, VARIANT*);
void LongZero(int32_t, VARIANT*, VARIANT*, VARIANT*);
void LongMinusOne(int32_t, VARIANT*, VARIANT*, VARIANT*);
void NullAndLeft(int32_t, VARIANT*, VARIANT*, VARIANT*);
void NullAndRight(int32_t, VARIANT*, VARIANT*, VARIANT*);
void NullOrLeft(int32_t, VARIANT*, VARIANT*, VARIANT*);
void NullOrRight(int32_t, VARIANT*, VARIANT*, VARIANT*);
void NullImpRight(int32_t, VARIANT*, VARIANT*, VARIANT*);
void LeftImpNull(int32_t, VARIANT*, VARIANT*, VARIANT*);
void BothEmpty(int32_t, VARIANT*, VARIANT*, VARIANT*);
void LeftEmptyToZero(int32_t, VARIANT*, VARIANT*, VARIANT*);
void RightEmptyToZero(int32_t, VARIANT*, VARIANT*, VARIANT*);
void LeftStringToNumber(int32_t, VARIANT*, VARIANT*, VARIANT*);
void RightStringToNumber(int32_t, VARIANT*, VARIANT*, VARIANT*);
void LeftStringToCurrency(int32_t, VARIANT*, VARIANT*, VARIANT*);
void RightStringToCurrency(int32_t, VARIANT*, VARIANT*, VARIANT*);
void StringWithNumber(int32_t, VARIANT*, VARIANT*, VARIANT*);
void Concatenate(int32_t, VARIANT*, VARIANT*, VARIANT*);
void CompareTexts(int32_t, VARIANT*, VARIANT*, VARIANT*);

// Two numbers: computed from the operands' values after the operands and
// the result are emptied, so that a raise leaves nothing behind. The
// routine of the table is Numeric<compute>.
using NumberRoutine = VARIANT (*)(int32_t code, const VARIANT& left, const VARIANT& right);

template <NumberRoutine compute>
void Numeric(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right) {
  VARIANT a = *left, b = *right;
  VariantInit(left);
  VariantInit(right);
  VariantInit(result);
  *result = compute(code, a, b);
}

VARIANT AddInteger(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT AddLong(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT AddSingle(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT AddLongSingle(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT AddDouble(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT AddCurrency(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT MultiplyInteger(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT MultiplyLong(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT MultiplySingle(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT MultiplyLongSingle(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT MultiplyDouble(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT MultiplyCurrency(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT Bitwise(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT CompareLong(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT CompareSingle(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT CompareDouble(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT CompareSingleDouble(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT CompareCurrency(int32_t code, const VARIANT& left, const VARIANT& right);
VARIANT CompareCurrencyDouble(int32_t code, const VARIANT& left, const VARIANT& right);

// Unary routines. Those on numbers, Empty and Null compute from the
// operand's value after the operand and the result are emptied; the routine
// of the table is NumericUnary<compute>.
using UnaryNumberRoutine = VARIANT (*)(const VARIANT& operand);

template <UnaryNumberRoutine compute>
void NumericUnary(VARIANT* result, VARIANT* operand) {
  VARIANT value = *operand;
  VariantInit(operand);
  VariantInit(result);
  *result = compute(value);
}

VARIANT UnaryNull(const VARIANT& operand);
VARIANT IntegerZero(const VARIANT& operand);
VARIANT Negate(const VARIANT& operand);
VARIANT Sign(const VARIANT& operand);
VARIANT Abs(const VARIANT& operand);
VARIANT NotEmpty(const VARIANT& operand);
VARIANT NotWhole(const VARIANT& operand);

void UnaryMismatch(VARIANT* result, VARIANT* operand);
void UnaryInvalidNull(VARIANT* result, VARIANT* operand);
void NotByLong(VARIANT* result, VARIANT* operand);
void NegateString(VARIANT* result, VARIANT* operand);
void SignString(VARIANT* result, VARIANT* operand);
void AbsString(VARIANT* result, VARIANT* operand);
void NotString(VARIANT* result, VARIANT* operand);
void NegateBoolean(VARIANT* result, VARIANT* operand);
void SignBoolean(VARIANT* result, VARIANT* operand);
void AbsBoolean(VARIANT* result, VARIANT* operand);
void NotBoolean(VARIANT* result, VARIANT* operand);

}  // namespace varop
