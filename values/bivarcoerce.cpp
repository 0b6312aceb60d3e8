/*
 * Converts a Variant between the types 0 to 13 by one rule per pair of source and target type.
 * VariantChangeType checks both types, picks the rule from kCoercions and lets it fill a local
 * Empty result. Numeric rules pass through a Number, which keeps integers, floating values and
 * Currency apart until StoreNumber checks the target's range; text rules format or parse. The
 * destination is cleared and overwritten only after the rule has succeeded, so converting in place
 * works and a failed rule leaves both Variants as they were.
 */
#include "values/bivarcoerce.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "values/bicurrency.h"
#include "values/bidateparse.h"
#include "values/biformat_date.h"
#include "values/biformat_general.h"
#include "values/binumtext.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/bivariant_internal.h"

namespace {

// A numeric source: an exact integer (Integer, Long, Boolean), a floating
// value (Single, Double, Date) or a Currency.
struct Number {
  // Exact and Money share the field exact, but a Money value there counts units of
  // 1/kCurrencyScale, so it must be rounded and divided before it is used as a whole number.
  enum Kind { Exact, Real, Money } kind;
  int64_t exact;
  double real;
};

Number NumberOf(const VARIANT& source) {
  switch (source.vt) {
    case VT_I2: return {Number::Exact, source.iVal, 0};
    // A true Boolean is stored as -1, so as a number it becomes -1, not 1.
    case VT_BOOL: return {Number::Exact, source.boolVal, 0};
    case VT_I4: return {Number::Exact, source.lVal, 0};
    case VT_R4: return {Number::Real, 0, source.fltVal};
    case VT_CY: return {Number::Money, source.cyVal, 0};
    default: return {Number::Real, 0, source.dblVal};  // VT_R8, VT_DATE
  }
}

// The number as a whole number in [low, high]; false when out of range.
bool WholeIn(const Number& number, int64_t low, int64_t high, int64_t* whole) {
  switch (number.kind) {
    case Number::Exact:
      *whole = number.exact;
      break;
    case Number::Real: {
      double rounded = RoundToEven(number.real);
      // The test is negated so that NaN fails it, and it precedes the cast because casting an
      // out-of-range double to an integer is undefined. For an Integer target 2.5 rounds to 2 and
      // fits, while 32767.5 rounds to 32768 and is refused.
      if (!(rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high)))
        return false;
      *whole = static_cast<int64_t>(rounded);
      break;
    }
    case Number::Money: {
      Currency rounded;
      // The rounded amount is still a scaled Currency, hence the division that follows.
      if (!TryCurrencyRoundToWhole(number.exact, &rounded)) return false;
      *whole = rounded / kCurrencyScale;
      break;
    }
  }
  return *whole >= low && *whole <= high;
}

bool AsDouble(const Number& number, double* value) {
  if (number.kind == Number::Money) return TryCurrencyToDouble(number.exact, value);
  *value = number.kind == Number::Exact ? static_cast<double>(number.exact) : number.real;
  return true;
}

// Stores the number as the target type into an Empty result.
HRESULT StoreNumber(const Number& number, VARTYPE target, VARIANT* result) {
  int64_t whole;
  double real;
  switch (target) {
    case VT_I2:
      if (!WholeIn(number, INT16_MIN, INT16_MAX, &whole)) return DISP_E_OVERFLOW;
      result->iVal = static_cast<int16_t>(whole);
      break;
    case VT_I4:
      if (!WholeIn(number, INT32_MIN, INT32_MAX, &whole)) return DISP_E_OVERFLOW;
      result->lVal = static_cast<int32_t>(whole);
      break;
    case VT_R4:
      // The magnitude is compared as a Double, before narrowing, so infinity and values above
      // FLT_MAX are reported as overflow and never reach the cast.
      if (!AsDouble(number, &real) || std::fabs(real) > FLT_MAX) return DISP_E_OVERFLOW;
      result->fltVal = static_cast<float>(real);
      break;
    case VT_R8:
    case VT_DATE:
      if (!AsDouble(number, &result->dblVal)) return DISP_E_OVERFLOW;
      break;
    case VT_CY:
      if (number.kind == Number::Money)
        result->cyVal = number.exact;
      else if (number.kind == Number::Exact)
        result->cyVal = number.exact * kCurrencyScale;  // from 32 bits: always fits
      else if (!TryDoubleToCurrency(number.real, &result->cyVal))
        return DISP_E_OVERFLOW;
      break;
    case VT_BOOL:
      // Nothing is rounded first, so 0.4 is true. A Currency is zero exactly when its scaled
      // integer is, so it needs no conversion.
      result->boolVal = (number.kind == Number::Real ? number.real != 0 : number.exact != 0)
                            ? VARIANT_TRUE
                            : VARIANT_FALSE;
      break;
  }
  // The type is written last: every overflow return above leaves the result Empty, with nothing
  // for the caller to clear.
  result->vt = target;
  return S_OK;
}

HRESULT StoreText(const std::string& text, VARIANT* result) {
  BSTR bstr = TextToBstr(text);
  if (!bstr) return E_OUTOFMEMORY;
  result->vt = VT_BSTR;
  result->bstrVal = bstr;
  return S_OK;
}

// The rules of the table. Each stores into an Empty result.
using Coercion = HRESULT (*)(const VARIANT& source, VARTYPE target, VARIANT* result);

HRESULT Mismatch(const VARIANT&, VARTYPE, VARIANT*) { return DISP_E_TYPEMISMATCH; }

HRESULT Copy(const VARIANT& source, VARTYPE, VARIANT* result) {
  return VariantCopy(result, &source);
}

// Empty: zero of a numeric target.
HRESULT Zero(const VARIANT&, VARTYPE target, VARIANT* result) {
  // Only the type is written, so the result must arrive with its value bytes already zero.
  result->vt = target;
  return S_OK;
}

// Empty: the empty text.
HRESULT Blank(const VARIANT&, VARTYPE, VARIANT* result) { return StoreText("", result); }

HRESULT Convert(const VARIANT& source, VARTYPE target, VARIANT* result) {
  return StoreNumber(NumberOf(source), target, result);
}

// A number, Boolean or Date in its general form.
HRESULT Text(const VARIANT& source, VARTYPE, VARIANT* result) {
  switch (source.vt) {
    case VT_I2:
    // A Boolean is read through iVal, which shares its storage, and so is formatted as the integer
    // -1 or 0.
    case VT_BOOL: return StoreText(FormatGeneralInteger(source.iVal, false), result);
    case VT_I4: return StoreText(FormatGeneralLong(source.lVal, false), result);
    case VT_R4: return StoreText(FormatGeneralSingle(source.fltVal, false), result);
    case VT_R8: return StoreText(FormatGeneralDouble(source.dblVal, false), result);
    case VT_CY: return StoreText(FormatGeneralCurrency(source.cyVal, false), result);
    default: return StoreText(FormatDateDefault(source.date, false), result);  // VT_DATE
  }
}

HRESULT ParseNumber(const VARIANT& source, VARTYPE target, VARIANT* result) {
  double value;
  if (!ParseVariantNumber(NarrowTextOf(source.bstrVal), &value)) return DISP_E_TYPEMISMATCH;
  // A very long "&H" or "&O" number parses to infinity; it is a number, so it counts as overflow
  // and not as a type mismatch.
  if (!std::isfinite(value)) return DISP_E_OVERFLOW;
  return StoreNumber({Number::Real, 0, value}, target, result);
}

HRESULT ParseDate(const VARIANT& source, VARTYPE, VARIANT* result) {
  // The parser writes straight into the result, but the type stays Empty until it succeeds.
  if (!ParseDateTimeText(NarrowTextOf(source.bstrVal), kParseDateTime, &result->date))
    return DISP_E_TYPEMISMATCH;
  result->vt = VT_DATE;
  return S_OK;
}

// The table below is indexed directly by type number, so its rows and columns must stay in VARTYPE
// order: a String (8) going to a Date (7) finds ParseDate. Convert and ParseNumber may stand only
// in columns that StoreNumber has a case for, since it would set any other type without storing a
// value.
constexpr Coercion M = Mismatch, C = Copy, Z = Zero, B = Blank, N = Convert, T = Text,
                   P = ParseNumber, D = ParseDate;

// Source type (rows) by target type (columns), 0 to 13.
constexpr Coercion kCoercions[VT_UNKNOWN + 1][VT_UNKNOWN + 1] = {
    //         Emp Nul I2 I4 R4 R8 CY Dat Str Dsp Err Bool Var Unk
    /* Empty */ {C, M, Z, Z, Z, Z, Z, Z, B, M, M, Z, M, M},
    /* Null  */ {M, C, M, M, M, M, M, M, M, M, M, M, M, M},
    /* I2    */ {M, M, C, N, N, N, N, N, T, M, M, N, M, M},
    /* I4    */ {M, M, N, C, N, N, N, N, T, M, M, N, M, M},
    /* R4    */ {M, M, N, N, C, N, N, N, T, M, M, N, M, M},
    /* R8    */ {M, M, N, N, N, C, N, N, T, M, M, N, M, M},
    /* CY    */ {M, M, N, N, N, N, C, N, T, M, M, N, M, M},
    /* Date  */ {M, M, N, N, N, N, N, C, T, M, M, N, M, M},
    /* Str   */ {M, M, P, P, P, P, P, D, C, M, M, P, M, M},
    /* Disp  */ {M, M, M, M, M, M, M, M, M, C, M, M, M, M},
    /* Err   */ {M, M, M, M, M, M, M, M, M, M, C, M, M, M},
    /* Bool  */ {M, M, N, N, N, N, N, N, T, M, M, C, M, M},
    /* Var   */ {M, M, M, M, M, M, M, M, M, M, M, M, C, M},
    /* Unk   */ {M, M, M, M, M, M, M, M, M, M, M, M, M, C},
};

}  // namespace

HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, VARTYPE vt) {
  if (!destination || !source) return E_INVALIDARG;
  // This guards the table index. It also turns away VT_OBJECTREF (15) and types carrying array or
  // by-reference flags, all of which are above 13.
  if (source->vt > VT_UNKNOWN || vt > VT_UNKNOWN) return DISP_E_BADVARTYPE;
  VARIANT result;
  VariantInit(&result);
  HRESULT status = kCoercions[source->vt][vt](*source, vt, &result);
  if (status != S_OK) return status;
  status = VariantClear(destination);  // the source itself when converting in place
  if (status != S_OK) {
    // The converted value is not yet owned by anyone else, so it must be released when the
    // destination cannot be cleared.
    VariantClear(&result);
    return status;
  }
  *destination = result;
  // The plain copy handed any string or object to the destination; clearing the local result as
  // well would release it twice.
  return S_OK;
}
