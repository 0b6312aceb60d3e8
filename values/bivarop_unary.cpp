#include "values/bicurrency.h"
#include "values/bivariant.h"
#include "values/bivariant_internal.h"
#include "values/bivarop.h"
#include "values/bivarop_internal.h"

// The unary rows Neg, Sgn, Abs and Not.
namespace varop {

namespace {

// A String operand made a number, then the row again.
void StringAgain(int32_t row, VARIANT* result, VARIANT* operand) {
  if (int32_t error = ConvertNumericText(operand)) return Fail(result, operand, operand, error);
  VariantUnaryOperator(row, result, operand);
}

// A Boolean operand taken as the Integer of the same 16 bits, then the row
// again.
void BooleanAgain(int32_t row, VARIANT* result, VARIANT* operand) {
  operand->vt = VT_I2;
  VariantUnaryOperator(row, result, operand);
}

template <typename T>
int16_t SignOf(T value) {
  if (value < 0) return -1;
  return value != 0 ? 1 : 0;
}

}  // namespace

void UnaryMismatch(VARIANT* result, VARIANT* operand) { Fail(result, operand, operand, 13); }

void UnaryInvalidNull(VARIANT* result, VARIANT* operand) { Fail(result, operand, operand, 94); }

VARIANT UnaryNull(const VARIANT&) { return NullValue(); }

VARIANT IntegerZero(const VARIANT&) { return IntegerValue(0); }

VARIANT Negate(const VARIANT& operand) {
  switch (operand.vt) {
    case VT_I2:
      if (operand.iVal == INT16_MIN) return LongValue(-int32_t{operand.iVal});
      return IntegerValue(static_cast<int16_t>(-operand.iVal));
    case VT_I4:
      if (operand.lVal == INT32_MIN) return DoubleValue(-static_cast<double>(operand.lVal));
      return LongValue(-operand.lVal);
    case VT_R4:
      return SingleValue(-operand.fltVal);
    case VT_CY:
      return CurrencyValue(CurrencyNegate(operand.cyVal));
    default:  // Double, Date: a Date becomes a Double
      return DoubleValue(-operand.dblVal);
  }
}

VARIANT Sign(const VARIANT& operand) {
  switch (operand.vt) {
    case VT_I2: return IntegerValue(SignOf(operand.iVal));
    case VT_I4: return IntegerValue(SignOf(operand.lVal));
    case VT_R4: return IntegerValue(SignOf(operand.fltVal));
    case VT_CY: return IntegerValue(CurrencySign(operand.cyVal));
    default: return IntegerValue(SignOf(operand.dblVal));  // Double, Date
  }
}

// A negative value is negated as Neg does (so -32768 gives Long 32768);
// Double and Date results are Doubles.
VARIANT Abs(const VARIANT& operand) {
  switch (operand.vt) {
    case VT_I2: return operand.iVal < 0 ? Negate(operand) : operand;
    case VT_I4: return operand.lVal < 0 ? Negate(operand) : operand;
    case VT_R4: return operand.fltVal < 0 ? Negate(operand) : operand;
    case VT_CY: return CurrencyValue(CurrencyAbs(operand.cyVal));
    default: return operand.dblVal < 0 ? Negate(operand) : DoubleValue(operand.dblVal);
  }
}

VARIANT NotEmpty(const VARIANT&) { return LongValue(-1); }

// The complement of an Integer or Long, as a Long.
VARIANT NotWhole(const VARIANT& operand) {
  return LongValue(operand.vt == VT_I2 ? ~int32_t{operand.iVal} : ~operand.lVal);
}

// Single, Double, Currency and Date: made a Long (rounded, 6 out of range).
void NotByLong(VARIANT* result, VARIANT* operand) {
  ChangeVariantType(operand, operand, VT_I4);
  if (operand->vt != VT_I4) return VariantInit(result);  // the raise returned
  NumericUnary<NotWhole>(result, operand);
}

void NegateString(VARIANT* result, VARIANT* operand) { StringAgain(VarOpNegate, result, operand); }
void SignString(VARIANT* result, VARIANT* operand) { StringAgain(VarOpSign, result, operand); }
void AbsString(VARIANT* result, VARIANT* operand) { StringAgain(VarOpAbs, result, operand); }
void NotString(VARIANT* result, VARIANT* operand) { StringAgain(VarOpNot, result, operand); }

void NegateBoolean(VARIANT* result, VARIANT* operand) { BooleanAgain(VarOpNegate, result, operand); }
void SignBoolean(VARIANT* result, VARIANT* operand) { BooleanAgain(VarOpSign, result, operand); }
void AbsBoolean(VARIANT* result, VARIANT* operand) { BooleanAgain(VarOpAbs, result, operand); }
void NotBoolean(VARIANT* result, VARIANT* operand) { BooleanAgain(VarOpNot, result, operand); }

}  // namespace varop
