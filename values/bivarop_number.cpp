#include "foundation/zuerror.h"
#include "values/bicheckedarith.h"
#include "values/bicurrency.h"
#include "values/bimath.h"
#include "values/bivarop.h"
#include "values/bivarop_internal.h"

// Two numbers (Integer, Long, Single, Double, Currency, Date). Integer,
// Long and Single results that overflow widen to the next type; Double
// results raise 6 on overflow and 8 on underflow.
namespace varop {

namespace {

constexpr double kCurrencyLimit = 922337203685477.5;

int32_t LongOf(const VARIANT& value) { return value.vt == VT_I2 ? value.iVal : value.lVal; }

float SingleOf(const VARIANT& value) {
  return value.vt == VT_I2 ? static_cast<float>(value.iVal) : value.fltVal;
}

Currency CurrencyOf(const VARIANT& value) {
  switch (value.vt) {
    case VT_CY: return value.cyVal;
    case VT_I2:
    case VT_I4: return LongToCurrency(LongOf(value));
    default: return DoubleToCurrency(DoubleOf(value));  // Single, Double
  }
}

bool IsSubtract(int32_t code) { return code == VarOpSubtract; }

// Raises an arithmetic error; Empty when the raise returns.
VARIANT Raise(int32_t number) {
  RaiseArithmeticError(number);
  VARIANT empty;
  VariantInit(&empty);
  return empty;
}

// A checked Double result, or the raise of 6 or 8.
VARIANT CheckedDouble(int32_t status, double value, bool date) {
  if (status == 1) return Raise(6);
  if (status == 2) return Raise(8);
  return date ? DateValue(value) : DoubleValue(value);
}

}  // namespace

VARIANT AddInteger(int32_t code, const VARIANT& left, const VARIANT& right) {
  int16_t a = left.iVal, b = right.iVal, sum;
  int32_t status =
      IsSubtract(code) ? CheckedIntegerSubtract(a, b, &sum) : CheckedIntegerAdd(a, b, &sum);
  if (status == 0) return IntegerValue(sum);
  return LongValue(IsSubtract(code) ? a - b : a + b);
}

VARIANT AddLong(int32_t code, const VARIANT& left, const VARIANT& right) {
  int32_t a = LongOf(left), b = LongOf(right), sum;
  int32_t status = IsSubtract(code) ? CheckedLongSubtract(a, b, &sum) : CheckedLongAdd(a, b, &sum);
  if (status == 0) return LongValue(sum);
  int64_t exact = IsSubtract(code) ? int64_t{a} - b : int64_t{a} + b;
  return DoubleValue(static_cast<double>(exact));
}

VARIANT AddSingle(int32_t code, const VARIANT& left, const VARIANT& right) {
  float a = SingleOf(left), b = SingleOf(right), sum;
  int32_t status = IsSubtract(code) ? SingleSubtract(&sum, a, b) : SingleAdd(&sum, a, b);
  if (status == 0) return SingleValue(sum);
  return DoubleValue(IsSubtract(code) ? double{a} - b : double{a} + b);
}

VARIANT AddLongSingle(int32_t code, const VARIANT& left, const VARIANT& right) {
  double a = DoubleOf(left), b = DoubleOf(right);
  return DoubleValue(IsSubtract(code) ? a - b : a + b);
}

// With a Double or Date; the result is a Date when either operand is one.
// A Date with a Currency adds this way too.
VARIANT AddDouble(int32_t code, const VARIANT& left, const VARIANT& right) {
  double a = DoubleOf(left), b = DoubleOf(right), sum = 0;
  int32_t status = IsSubtract(code) ? DoubleSubtract(&sum, a, b) : DoubleAdd(&sum, a, b);
  return CheckedDouble(status, sum, left.vt == VT_DATE || right.vt == VT_DATE);
}

VARIANT AddCurrency(int32_t code, const VARIANT& left, const VARIANT& right) {
  Currency a = CurrencyOf(left), b = CurrencyOf(right);
  return CurrencyValue(IsSubtract(code) ? CurrencySubtract(a, b) : CurrencyAdd(a, b));
}

VARIANT MultiplyInteger(int32_t, const VARIANT& left, const VARIANT& right) {
  int16_t a = left.iVal, b = right.iVal, product;
  if (CheckedIntegerMultiply(a, b, &product) == 0) return IntegerValue(product);
  return LongValue(a * b);
}

VARIANT MultiplyLong(int32_t, const VARIANT& left, const VARIANT& right) {
  int32_t a = LongOf(left), b = LongOf(right), product;
  if (CheckedLongMultiply(a, b, &product) == 0) return LongValue(product);
  return DoubleValue(static_cast<double>(int64_t{a} * b));
}

VARIANT MultiplySingle(int32_t, const VARIANT& left, const VARIANT& right) {
  float a = SingleOf(left), b = SingleOf(right), product;
  if (SingleMultiply(&product, a, b) == 0) return SingleValue(product);
  return DoubleValue(double{a} * b);
}

VARIANT MultiplyLongSingle(int32_t, const VARIANT& left, const VARIANT& right) {
  return DoubleValue(DoubleOf(left) * DoubleOf(right));
}

// Anything with a Double or Date, and a Single, Double or Date with a
// Currency: a checked Double product.
VARIANT MultiplyDouble(int32_t, const VARIANT& left, const VARIANT& right) {
  double product = 0;
  int32_t status = DoubleMultiply(&product, DoubleOf(left), DoubleOf(right));
  return CheckedDouble(status, product, false);
}

VARIANT MultiplyCurrency(int32_t, const VARIANT& left, const VARIANT& right) {
  return CurrencyValue(CurrencyMultiply(CurrencyOf(left), CurrencyOf(right)));
}

VARIANT Bitwise(int32_t code, const VARIANT& left, const VARIANT& right) {
  int32_t a, b;
  if (!BitwiseLongOf(left, &a) || !BitwiseLongOf(right, &b)) return Raise(6);
  switch (code) {
    case VarOpAnd: return LongValue(a & b);
    case VarOpOr: return LongValue(a | b);
    case VarOpXor: return LongValue(a ^ b);
    case VarOpEqv: return LongValue(~(a ^ b));
    default: return LongValue(ImpBits(a, b));  // VarOpImp
  }
}

VARIANT CompareLong(int32_t code, const VARIANT& left, const VARIANT& right) {
  return BooleanResult(Holds(code, OrderOf(LongOf(left), LongOf(right))));
}

VARIANT CompareSingle(int32_t code, const VARIANT& left, const VARIANT& right) {
  return BooleanResult(Holds(code, OrderOf(SingleOf(left), SingleOf(right))));
}

VARIANT CompareDouble(int32_t code, const VARIANT& left, const VARIANT& right) {
  return BooleanResult(Holds(code, OrderOf(DoubleOf(left), DoubleOf(right))));
}

// A Single with a Double or Date: the Double is rounded to Single precision
// first, so that 0.1! = 0.1# holds.
VARIANT CompareSingleDouble(int32_t code, const VARIANT& left, const VARIANT& right) {
  double a = DoubleOf(left), b = DoubleOf(right);
  if (left.vt == VT_R4)
    b = ZbiBuiltIn_RoundToSingle(b);
  else
    a = ZbiBuiltIn_RoundToSingle(a);
  return BooleanResult(Holds(code, OrderOf(a, b)));
}

VARIANT CompareCurrency(int32_t code, const VARIANT& left, const VARIANT& right) {
  return BooleanResult(Holds(code, CurrencyCompare(CurrencyOf(left), CurrencyOf(right))));
}

// A Currency with a Single, Double or Date: a Double beyond the Currency
// range is beyond every Currency; any other is compared as a Currency.
VARIANT CompareCurrencyDouble(int32_t code, const VARIANT& left, const VARIANT& right) {
  bool currencyLeft = left.vt == VT_CY;
  Currency money = currencyLeft ? left.cyVal : right.cyVal;
  double number = DoubleOf(currencyLeft ? right : left);
  int order;  // of the Currency against the Double
  if (number > kCurrencyLimit)
    order = -1;
  else if (number < -kCurrencyLimit)
    order = 1;
  else
    order = CurrencyCompare(money, DoubleToCurrency(number));
  return BooleanResult(Holds(code, currencyLeft ? order : -order));
}

}  // namespace varop
