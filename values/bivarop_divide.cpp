#include <cmath>

#include "foundation/bimessagenumbers.h"
#include "values/bicheckedarith.h"
#include "values/bicurrency.h"
#include "values/bimath.h"
#include "values/binumtext.h"
#include "values/bivariant.h"
#include "values/bivariant_internal.h"
#include "values/bivarop.h"
#include "values/bivarop_internal.h"

// The operators outside the table: ^, /, Mod, \, Int, Fix and the rounding
// before a Variant becomes an Integer or Long.
using namespace varop;

namespace {

constexpr double kSingleLimit = 3.4028235e38;

// 0, or the error of an operand that no whole-number or Double rule takes.
int32_t ErrorOfOperand(VARTYPE vt) {
  switch (vt) {
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_VARIANT:
    case VT_UNKNOWN:
    case VT_OBJECTREF:
      return 13;
    default:
      return vt > VT_UNKNOWN ? 51 : 0;
  }
}

// The operand as a Double (Empty 0, a String by its number); 0 or the
// error, which the caller raises once both operands are cleared.
int32_t DoubleOperand(VARIANT* operand, double* value) {
  if (int32_t error = ErrorOfOperand(operand->vt)) return error;
  if (operand->vt == VT_BSTR)
    if (int32_t error = ConvertNumericText(operand)) return error;
  if (operand->vt == VT_CY) return TryCurrencyToDouble(operand->cyVal, value) ? 0 : kValueAboveRange;
  *value = operand->vt == VT_EMPTY ? 0 : DoubleOf(*operand);
  return 0;
}

// The operand as a whole number for Mod and \: Empty, Integer and Boolean
// are Integers; Single, Double and Date truncate toward zero to a Long
// (6 beyond 32 bits); Currency rounds to a Long. 0 or the error.
int32_t WholeOperand(VARIANT* operand, int32_t* value, bool* isInteger) {
  if (int32_t error = ErrorOfOperand(operand->vt)) return error;
  if (operand->vt == VT_BSTR)
    if (int32_t error = ConvertNumericText(operand)) return error;
  *isInteger = operand->vt == VT_EMPTY || operand->vt == VT_I2 || operand->vt == VT_BOOL;
  switch (operand->vt) {
    case VT_EMPTY:
      *value = 0;
      return 0;
    case VT_I2:
    case VT_BOOL:
      *value = operand->iVal;
      return 0;
    case VT_I4:
      *value = operand->lVal;
      return 0;
    case VT_CY: {
      Currency whole;
      if (!TryCurrencyRoundToWhole(operand->cyVal, &whole)) return 6;
      whole /= kCurrencyScale;
      if (whole < INT32_MIN || whole > INT32_MAX) return 6;
      *value = static_cast<int32_t>(whole);
      return 0;
    }
    default: {  // Single, Double, Date
      double truncated = std::trunc(DoubleOf(*operand));
      if (!(truncated >= INT32_MIN && truncated <= INT32_MAX)) return 6;
      *value = static_cast<int32_t>(truncated);
      return 0;
    }
  }
}

bool EitherNull(const VARIANT* left, const VARIANT* right) {
  return left->vt == VT_NULL || right->vt == VT_NULL;
}

// Mod and \ share everything but the last step.
void WholeDivision(bool modulo, VARIANT* result, VARIANT* left, VARIANT* right) {
  if (EitherNull(left, right)) return Finish(result, left, right, NullValue());
  int32_t a, b;
  bool aInteger, bInteger;
  int32_t error = WholeOperand(left, &a, &aInteger);
  if (!error) error = WholeOperand(right, &b, &bInteger);
  if (!error && b == 0) error = 11;
  if (!error && !modulo && a == INT32_MIN && b == -1) error = 6;
  if (error) return Fail(result, left, right, error);
  int64_t value = b == -1 ? (modulo ? 0 : -int64_t{a}) : modulo ? a % b : a / b;
  if (aInteger && bInteger && value >= INT16_MIN && value <= INT16_MAX)
    return Finish(result, left, right, IntegerValue(static_cast<int16_t>(value)));
  Finish(result, left, right, LongValue(static_cast<int32_t>(value)));
}

// Int and Fix: the rounding applied to Single, Double, Date and Currency.
void RoundInPlace(VARIANT* variant, double (*round)(double)) {
  if (variant->vt == VT_NULL || variant->vt == VT_DATE) {
    if (variant->vt == VT_DATE) variant->date = round(variant->date);
    return;
  }
  VariantToNumeric(variant, variant);
  switch (variant->vt) {
    case VT_R4:
      variant->fltVal = static_cast<float>(round(variant->fltVal));
      break;
    case VT_R8:
      variant->dblVal = round(variant->dblVal);
      break;
    case VT_CY:
      variant->cyVal = DoubleToCurrency(round(CurrencyToDouble(variant->cyVal)));
      break;
  }
}

}  // namespace

void VariantPower(VARIANT* result, VARIANT* left, VARIANT* right) {
  if (EitherNull(left, right)) return Finish(result, left, right, NullValue());
  double x, y;
  int32_t error = DoubleOperand(left, &x);
  if (!error) error = DoubleOperand(right, &y);
  if (error) return Fail(result, left, right, error);
  Finish(result, left, right, VARIANT{});  // emptied before the power can raise
  *result = DoubleValue(CheckedPower(x, y));
}

void VariantDivide(VARIANT* result, VARIANT* left, VARIANT* right) {
  if (EitherNull(left, right)) return Finish(result, left, right, NullValue());
  bool singleOperands = (left->vt == VT_I2 || left->vt == VT_R4) &&
                        (right->vt == VT_I2 || right->vt == VT_R4);
  double x, y;
  int32_t error = DoubleOperand(left, &x);
  if (!error) error = DoubleOperand(right, &y);
  if (!error && y == 0) error = x != 0 ? 11 : 6;
  double quotient = 0;
  if (!error) {
    int32_t status = DoubleDivide(&quotient, x, y);
    error = status == 1 ? 6 : status == 2 ? 8 : 0;
  }
  if (error) return Fail(result, left, right, error);
  if (singleOperands && std::fabs(quotient) < kSingleLimit)
    return Finish(result, left, right, SingleValue(static_cast<float>(quotient)));
  Finish(result, left, right, DoubleValue(quotient));
}

void VariantMod(VARIANT* result, VARIANT* left, VARIANT* right) {
  WholeDivision(true, result, left, right);
}

void VariantIntegerDivide(VARIANT* result, VARIANT* left, VARIANT* right) {
  WholeDivision(false, result, left, right);
}

void VariantInt(VARIANT* variant) { RoundInPlace(variant, std::floor); }

void VariantFix(VARIANT* variant) { RoundInPlace(variant, std::trunc); }

void VariantRoundToInteger(VARIANT* variant) {
  if (variant->vt == VT_NULL) return;
  if (variant->vt == VT_ERROR) {
    variant->vt = VT_I4;  // lVal holds the code already
    return;
  }
  VariantToNumeric(variant, variant);
  switch (variant->vt) {
    case VT_R4:
      variant->fltVal = static_cast<float>(RoundToEven(variant->fltVal));
      break;
    case VT_R8:
      variant->dblVal = RoundToEven(variant->dblVal);
      break;
    case VT_CY:
      variant->cyVal = CurrencyRoundToWhole(variant->cyVal);
      break;
  }
}
