/*
 * Builds the Variants that operator rows answer with, closes a row with a value or an error, and
 * reads operands as Double or Long. A row works out its value first and then calls Finish or Fail,
 * which clear the operands before touching the result. The result may therefore be the same
 * Variant as an operand.
 */
#include "foundation/zuerror.h"
#include "values/bicurrency.h"
#include "values/binumtext.h"
#include "values/bivariant.h"
#include "values/bivarop.h"
#include "values/bivarop_internal.h"

namespace varop {

namespace {

VARIANT ValueOfType(VARTYPE vt) {
  VARIANT value;
  VariantInit(&value);
  value.vt = vt;
  return value;
}

void ClearOperands(VARIANT* left, VARIANT* right) {
  ClearVariant(left);
  // Unary rows pass their one operand as both left and right; it must be cleared only once.
  if (right != left) ClearVariant(right);
}

}  // namespace

VARIANT IntegerValue(int16_t value) {
  VARIANT result = ValueOfType(VT_I2);
  result.iVal = value;
  return result;
}

VARIANT LongValue(int32_t value) {
  VARIANT result = ValueOfType(VT_I4);
  result.lVal = value;
  return result;
}

VARIANT SingleValue(float value) {
  VARIANT result = ValueOfType(VT_R4);
  result.fltVal = value;
  return result;
}

VARIANT DoubleValue(double value) {
  VARIANT result = ValueOfType(VT_R8);
  result.dblVal = value;
  return result;
}

VARIANT DateValue(double value) {
  VARIANT result = ValueOfType(VT_DATE);
  result.date = value;
  return result;
}

VARIANT CurrencyValue(int64_t value) {
  VARIANT result = ValueOfType(VT_CY);
  result.cyVal = value;
  return result;
}

VARIANT NullValue() { return ValueOfType(VT_NULL); }

// An Integer -1 or 0, not a VT_BOOL; -1 has all its bits set, so its complement is 0.
VARIANT BooleanResult(bool value) { return IntegerValue(value ? -1 : 0); }

// The value must not refer to an operand itself, as the operands are cleared before it is copied.
void Finish(VARIANT* result, VARIANT* left, VARIANT* right, const VARIANT& value) {
  ClearOperands(left, right);
  *result = value;
}

void Fail(VARIANT* result, VARIANT* left, VARIANT* right, int32_t number) {
  ClearOperands(left, right);
  // Empty before the raise, because a raise can return to the row.
  VariantInit(result);
  if (number == 6 || number == 8 || number == 11)
    RaiseArithmeticError(number);
  else
    RaiseError(number);
}

bool Holds(int32_t code, int order) {
  switch (code) {
    case VarOpLess: return order < 0;
    case VarOpLessEqual: return order <= 0;
    case VarOpGreater: return order > 0;
    case VarOpGreaterEqual: return order >= 0;
    case VarOpEqual: return order == 0;
    default: return order != 0;  // VarOpNotEqual
  }
}

double DoubleOf(const VARIANT& value) {
  switch (value.vt) {
    case VT_I2:
    // VT_BOOL shares the 16 bits of iVal, so True reads as -1.
    case VT_BOOL: return value.iVal;
    case VT_I4: return value.lVal;
    case VT_R4: return value.fltVal;
    case VT_CY: return CurrencyToDouble(value.cyVal);
    default: return value.dblVal;  // Double, Date
  }
}

bool BitwiseLongOf(const VARIANT& value, int32_t* result) {
  double number;
  switch (value.vt) {
    case VT_I2:
    case VT_BOOL:
      *result = value.iVal;
      return true;
    case VT_I4:
      *result = value.lVal;
      return true;
    case VT_CY: {
      Currency whole;
      // Rounded to whole units but still scaled, so the division below leaves no remainder.
      if (!TryCurrencyRoundToWhole(value.cyVal, &whole)) return false;
      whole /= kCurrencyScale;
      if (whole < INT32_MIN || whole > INT32_MAX) return false;
      *result = static_cast<int32_t>(whole);
      return true;
    }
    case VT_R4:
      // A Single may reach 2^31 before rounding; the rounded value must fit.
      number = value.fltVal;
      // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
      if (!(number >= -2147483648.0 && number <= 2147483648.0)) return false;
      break;
    default:  // Double, Date
      number = value.dblVal;
      // A Double is tested before rounding: 2147483647.4 is refused although it would round to
      // 2147483647.
      if (!(number >= -2147483648.0 && number <= 2147483647.0)) return false;
  }
  double rounded = RoundToEven(number);
  if (rounded > INT32_MAX || rounded < INT32_MIN) return false;
  *result = static_cast<int32_t>(rounded);
  return true;
}

}  // namespace varop
