/*
 * Supplies the binary operator rules for operand pairs that are not simply two numbers. Each rule
 * takes the operator code, the result cell and both operands. It either ends in Finish or Fail, or
 * rewrites one operand in place and calls VariantBinaryOperator again, which then chooses by the
 * new types. A rewrite must therefore change the operand's type, or the dispatch would come back
 * to the same rule.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/zuerror.h"
#include "foundation/zustrutil.h"
#include "values/bistrcompare.h"
#include "values/bicurrency.h"
#include "values/bidateparse.h"
#include "values/bivariant.h"
#include "values/bivariant_internal.h"
#include "values/bivarop.h"
#include "values/bivarop_internal.h"

// The rules for Error, Null, Empty, object-like, Boolean and String
// operands; two numbers are the number routines' matter.
namespace varop {

namespace {

// 1073741823 UTF-16 units, the most whose byte length still fits a signed 32-bit integer.
constexpr uint32_t kMaxBstrUnits = 0x7FFFFFFF / sizeof(char16_t);

// The operand as a 32-bit integer, or a raise of 6; false when it raised.
bool LongOperand(VARIANT* result, VARIANT* left, VARIANT* right, const VARIANT& operand,
                 int32_t* value) {
  // When this helper returns false, Fail has already dealt with the operands and the result, so
  // callers must simply return.
  if (BitwiseLongOf(operand, value)) return true;
  Fail(result, left, right, 6);
  return false;
}

// Makes the Empty operand a zero of the other operand's type.
bool MakeZeroLike(VARIANT* empty, const VARIANT& other) {
  if (other.vt == VT_BSTR) {
    // A String zero needs a real zero-length BSTR. The type is set only after the allocation
    // succeeds, so on failure the operand is still Empty.
    empty->bstrVal = SysAllocStringLen(nullptr, 0);
    if (!empty->bstrVal) return false;
  }
  // For a number only the type changes, so the Empty's value bytes must already be zero.
  empty->vt = other.vt;
  return true;
}

void StringToNumber(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right,
                    VARIANT* text) {
  // The parameter text is the same cell as left or right, so the conversion shows in the operand
  // passed on. With "12" + 3 the text becomes Integer 12 and the second dispatch sees two
  // Integers. On error ConvertNumericText leaves the text as it was, for Fail to clear.
  if (int32_t error = ConvertNumericText(text)) return Fail(result, left, right, error);
  VariantBinaryOperator(code, result, left, right);
}

void StringToCurrency(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right,
                      VARIANT* text) {
  Currency value;
  // Any failure to read the amount is raised as 13, whatever code CurrencyFromText gives.
  if (CurrencyFromText(NarrowTextOf(text->bstrVal), &value) != 0)
    return Fail(result, left, right, 13);
  ClearVariant(text);
  *text = CurrencyValue(value);
  VariantBinaryOperator(code, result, left, right);
}

}  // namespace

void TypeMismatch(int32_t, VARIANT* result, VARIANT* left, VARIANT* right) {
  Fail(result, left, right, 13);
}

void InternalError(int32_t, VARIANT* result, VARIANT* left, VARIANT* right) {
  Fail(result, left, right, 51);
}

void CompareErrors(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right) {
  // The codes compare as signed integers: 5 < 7 holds and gives Integer -1.
  Finish(result, left, right, BooleanResult(Holds(code, OrderOf(left->scode, right->scode))));
}

void NullResult(int32_t, VARIANT* result, VARIANT* left, VARIANT* right) {
  Finish(result, left, right, NullValue());
}

void LongZero(int32_t, VARIANT* result, VARIANT* left, VARIANT* right) {
  Finish(result, left, right, LongValue(0));
}

void LongMinusOne(int32_t, VARIANT* result, VARIANT* left, VARIANT* right) {
  Finish(result, left, right, LongValue(-1));
}

// Null And a Single, Double or Currency that must fit 32 bits: Null.
void NullAndRight(int32_t, VARIANT* result, VARIANT* left, VARIANT* right) {
  int32_t value;
  // The value itself is not used; reading it only enforces the range. Null And 3000000000 raises 6
  // because the number is above 2147483647.
  if (LongOperand(result, left, right, *right, &value)) Finish(result, left, right, NullValue());
}

void NullAndLeft(int32_t, VARIANT* result, VARIANT* left, VARIANT* right) {
  int32_t value;
  if (LongOperand(result, left, right, *left, &value)) Finish(result, left, right, NullValue());
}

// Null Or a number: the number as a Long.
void NullOrRight(int32_t, VARIANT* result, VARIANT* left, VARIANT* right) {
  int32_t value;
  if (LongOperand(result, left, right, *right, &value))
    Finish(result, left, right, LongValue(value));
}

void NullOrLeft(int32_t, VARIANT* result, VARIANT* left, VARIANT* right) {
  int32_t value;
  if (LongOperand(result, left, right, *left, &value))
    Finish(result, left, right, LongValue(value));
}

// Null Imp a number: Long -1 once the number fits 32 bits.
void NullImpRight(int32_t, VARIANT* result, VARIANT* left, VARIANT* right) {
  int32_t value;
  if (LongOperand(result, left, right, *right, &value))
    Finish(result, left, right, LongValue(-1));
}

// A number Imp Null: the complement of the number.
void LeftImpNull(int32_t, VARIANT* result, VARIANT* left, VARIANT* right) {
  int32_t value;
  // Imp means (Not left) Or right, and a Null on the right leaves just the complement: 5 gives ~5,
  // which is -6.
  if (LongOperand(result, left, right, *left, &value))
    Finish(result, left, right, LongValue(~value));
}

void BothEmpty(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right) {
  // Two Empties act as two zeros. Eqv, Imp and the comparisons that hold for equal values give -1,
  // and everything else gives 0. And and Or differ from the rest in answering with a Long instead
  // of an Integer.
  switch (code) {
    case VarOpAnd:
    case VarOpOr:
      return Finish(result, left, right, LongValue(0));
    case VarOpEqv:
    case VarOpImp:
    case VarOpLessEqual:
    case VarOpGreaterEqual:
    case VarOpEqual:
      return Finish(result, left, right, IntegerValue(-1));
    default:
      return Finish(result, left, right, IntegerValue(0));
  }
}

void LeftEmptyToZero(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right) {
  // The other operand must not be Empty too, or the type would not change and the dispatch would
  // repeat; BothEmpty handles that pair. Only the allocation of an empty string can fail here,
  // hence error 7.
  if (!MakeZeroLike(left, *right)) return Fail(result, left, right, 7);
  VariantBinaryOperator(code, result, left, right);
}

void RightEmptyToZero(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right) {
  if (!MakeZeroLike(right, *left)) return Fail(result, left, right, 7);
  VariantBinaryOperator(code, result, left, right);
}

void LeftStringToNumber(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right) {
  // The left operand is passed twice, once in its place and once as the cell to rewrite. The order
  // is kept, so "10" - 4 stays 10 - 4.
  StringToNumber(code, result, left, right, left);
}

void RightStringToNumber(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right) {
  StringToNumber(code, result, left, right, right);
}

void LeftStringToCurrency(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right) {
  StringToCurrency(code, result, left, right, left);
}

void RightStringToCurrency(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right) {
  StringToCurrency(code, result, left, right, right);
}

// A comparison of a String with a number: date text against a Date compares
// as a Date; otherwise the String is greater than any number.
void StringWithNumber(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right) {
  // Exactly one operand must be a String; this records which side it is on, because the order
  // below depends on it.
  bool textLeft = left->vt == VT_BSTR;
  VARIANT* text = textLeft ? left : right;
  const VARIANT* number = textLeft ? right : left;
  double serial;
  if (number->vt == VT_DATE &&
      ParseDateTimeText(NarrowTextOf(text->bstrVal), kParseDateTime, &serial)) {
    // The text is replaced by a Date, so the repeated dispatch compares two Dates.
    ClearVariant(text);
    *text = DateValue(serial);
    return VariantBinaryOperator(code, result, left, right);
  }
  // The order is that of left against right, so it flips with the side of the text: "5" < 10 gives
  // 0, and 10 < "5" gives -1.
  Finish(result, left, right, BooleanResult(Holds(code, textLeft ? 1 : -1)));
}

void Concatenate(int32_t, VARIANT* result, VARIANT* left, VARIANT* right) {
  uint32_t leftUnits = SysStringLen(left->bstrVal);
  uint32_t rightUnits = SysStringLen(right->bstrVal);
  // The sum is taken in 64 bits so that it cannot wrap before the comparison. A text that would be
  // too long raises 14, while a failed allocation raises 7.
  if (uint64_t{leftUnits} + rightUnits > kMaxBstrUnits) return Fail(result, left, right, 14);
  BSTR joined = SysAllocStringLen(nullptr, leftUnits + rightUnits);
  if (!joined) return Fail(result, left, right, 7);
  // Copying by count keeps embedded null characters. Both copies must be done before Finish, which
  // takes over the operands, and the result may be the left operand's own cell.
  std::copy_n(left->bstrVal, leftUnits, joined);
  std::copy_n(right->bstrVal, rightUnits, joined + leftUnits);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = joined;
  Finish(result, left, right, value);
}

// Texts compare in the code page as Strings do.
void CompareTexts(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right) {
  // Both texts are converted to code page strings first, so the order follows the engine's code
  // page and not the UTF-16 unit values.
  int order = OrderTexts(NarrowTextOf(left->bstrVal), NarrowTextOf(right->bstrVal));
  Finish(result, left, right, BooleanResult(Holds(code, order)));
}

}  // namespace varop
