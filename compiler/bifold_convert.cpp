/*
 * Turns a constant node's value into another type at compile time, building the result in a
 * separate cell and changing the node only after that has worked. ConvertConstant first turns away
 * the pairs that are not converted here, then Convert picks a routine by target type, which in
 * turn picks its path by source type. Conversions from Variant and Currency, and from floating
 * types to Currency, report trouble through the shared folding-failure flag. That flag must be
 * cleared just before such a call and read right after it, inside a FoldingScope.
 */
#include <cfloat>
#include <cstring>
#include <string_view>

#include "compiler/bifold.h"
#include "compiler/bifold_internal.h"
#include "compiler/binodekinds.h"
#include "foundation/zualloc.h"
#include "values/bicurrency.h"
#include "values/binumtext.h"
#include "values/bistringvalue.h"
#include "values/bivarcoerce.h"
#include "values/bivariant.h"

// Conversion of a constant to another type, as the conversion instructions
// would convert it.

namespace {

// A Variant changed to a numeric VARIANT type. Text must be numeric text.
bool ChangeVariant(const VARIANT& source, VARTYPE vt, VARIANT* out) {
  // Text has to pass IsNumericText before VariantChangeType sees it. The converted copy exists
  // only for this test and is freed on both outcomes.
  if (source.vt == VT_BSTR) {
    uint32_t length = 0;
    char* text = BstrToText(source.bstrVal, &length);
    bool numeric = text && IsNumericText(std::string_view(text, length));
    ZuFree(text);
    if (!numeric) return false;
  }
  ClearFoldingFailure();
  // Failure can show in the HRESULT or in the flag, so both are tested. The types asked for here
  // (VT_I2, VT_I4, VT_R4, VT_R8, VT_CY) own no memory, so callers need not clear the result.
  return VariantChangeType(out, &source, vt) == S_OK && !FoldingFailed();
}

// Both limits are included. Taking a double lets a Long or a fraction be tested before it is
// narrowed, and a NaN fails.
bool WithinInteger(double value) { return value >= INT16_MIN && value <= INT16_MAX; }
bool WithinLong(double value) { return value >= INT32_MIN && value <= INT32_MAX; }

// A whole number of any numeric type, as a double (exact for every value).
bool WholeValue(int32_t type, const ValueCell& value, double* whole) {
  // A false return also serves as a type test: callers then try their Currency or floating path.
  switch (type) {
    case kTypeInteger: *whole = value.integer; return true;
    case kTypeInt32:
    case kTypeLong: *whole = value.longValue; return true;
    default: return false;
  }
}

// Single and Double to a whole number: halves to the even neighbour.
bool RoundedValue(int32_t type, const ValueCell& value, double* rounded) {
  double x;
  switch (type) {
    case kTypeSingle: x = value.single; break;
    case kTypeDouble: x = value.doubleValue; break;
    default: return false;
  }
  *rounded = RoundToEven(x);
  return true;
}

bool ToVariant(int32_t source, const ValueCell& value, VARIANT* out) {
  *out = VARIANT{};
  switch (source) {
    case kTypeInteger: out->vt = VT_I2; out->iVal = value.integer; return true;
    case kTypeInt32:
      // A 32-bit value outside the Integer range has no Integer Variant.
      if (!WithinInteger(value.longValue)) return false;
      out->vt = VT_I2;
      out->iVal = static_cast<int16_t>(value.longValue);
      return true;
    case kTypeLong: out->vt = VT_I4; out->lVal = value.longValue; return true;
    case kTypeSingle: out->vt = VT_R4; out->fltVal = value.single; return true;
    case kTypeDouble: out->vt = VT_R8; out->dblVal = value.doubleValue; return true;
    case kTypeCurrency: out->vt = VT_CY; out->cyVal = value.currency; return true;
    case kTypeString:
    case kTypeCString: {
      std::string_view text = source == kTypeString
                                  ? std::string_view(value.string.text,
                                                     value.string.length & BiStringLengthMask)
                                  : std::string_view(value.cString ? value.cString : "");
      // The BSTR is a new allocation, so it stays valid when ConvertConstant releases the
      // constant's old text. The type is set only once the allocation has succeeded.
      out->bstrVal = TextToBstr(text);
      if (!out->bstrVal) return false;
      out->vt = VT_BSTR;
      return true;
    }
    default: return false;
  }
}

// Integer, the 32-bit integer type and Long: checks the range of the
// value before any rounding.
bool ToWhole(int32_t source, int32_t target, const ValueCell& value, ValueCell* out) {
  bool integer = target == kTypeInteger;
  auto within = integer ? WithinInteger : WithinLong;
  double x;
  if (source == kTypeVariant) {
    VARIANT changed{};
    // A 32-bit integer target goes through VT_I2 as Integer does, so a Variant holding 40000
    // converts to Long but not to that type.
    if (!ChangeVariant(value.variant, integer || target == kTypeInt32 ? VT_I2 : VT_I4, &changed))
      return false;
    x = changed.vt == VT_I2 ? changed.iVal : changed.lVal;
  } else if (source == kTypeCurrency) {
    ClearFoldingFailure();
    x = integer ? CurrencyToInteger(value.currency) : CurrencyToLong(value.currency);
    if (FoldingFailed()) return false;
  } else if (WholeValue(source, value, &x)) {
    if (!within(x)) return false;
  } else {
    double original = source == kTypeSingle ? value.single : value.doubleValue;
    // The range test uses the unrounded value: 32767.4 to Integer is refused although it would
    // round to 32767, while 2.5 passes and gives 2.
    if (!RoundedValue(source, value, &x) || !within(original)) return false;
  }
  if (integer)
    out->integer = static_cast<int16_t>(x);
  else
    out->longValue = static_cast<int32_t>(x);
  return true;
}

// A Double fits a Single when it is 0 or a normal Single's magnitude.
bool FitsSingle(double x) {
  double magnitude = x < 0 ? -x : x;
  // 1e39 is too large and 1e-40 is below the smallest normal Single, so both stay unfolded; a NaN
  // fails the first test.
  return magnitude <= FLT_MAX && (x == 0 || magnitude >= FLT_MIN);
}

bool ToFloating(int32_t source, int32_t target, const ValueCell& value, ValueCell* out) {
  bool single = target == kTypeSingle;
  double x;
  if (source == kTypeVariant) {
    VARIANT changed{};
    if (!ChangeVariant(value.variant, single ? VT_R4 : VT_R8, &changed)) return false;
    x = single ? changed.fltVal : changed.dblVal;
  } else if (source == kTypeCurrency) {
    ClearFoldingFailure();
    x = single ? CurrencyToSingle(value.currency) : CurrencyToDouble(value.currency);
    if (FoldingFailed()) return false;
  } else if (source == kTypeSingle) {
    x = value.single;
  } else if (source == kTypeDouble) {
    x = value.doubleValue;
    if (single && !FitsSingle(x)) return false;
  } else if (!WholeValue(source, value, &x)) {
    return false;
  }
  // Narrowing to Single may lose precision without failing: the Long 16777217 becomes 16777216.
  if (single)
    out->single = static_cast<float>(x);
  else
    out->doubleValue = x;
  return true;
}

bool ToCurrency(int32_t source, const ValueCell& value, ValueCell* out) {
  double x;
  if (source == kTypeVariant) {
    VARIANT changed{};
    if (!ChangeVariant(value.variant, VT_CY, &changed)) return false;
    out->currency = changed.cyVal;
    return true;
  }
  if (WholeValue(source, value, &x)) {
    // The cast cannot overflow, since WholeValue accepts only types of at most 32 bits.
    out->currency = LongToCurrency(static_cast<int32_t>(x));
    return true;
  }
  if (source != kTypeSingle && source != kTypeDouble) return false;
  x = source == kTypeSingle ? value.single : value.doubleValue;
  ClearFoldingFailure();
  out->currency = DoubleToCurrency(x);
  return !FoldingFailed();
}

bool Convert(int32_t source, int32_t target, const ValueCell& value, ValueCell* out) {
  switch (target) {
    case kTypeVariant: return ToVariant(source, value, &out->variant);
    case kTypeInteger:
    case kTypeInt32:
    case kTypeLong: return ToWhole(source, target, value, out);
    case kTypeSingle:
    case kTypeDouble: return ToFloating(source, target, value, out);
    case kTypeCurrency: return ToCurrency(source, value, out);
    default: return false;
  }
}

bool IsText(int32_t type) { return type == kTypeString || type == kTypeCString; }

}  // namespace

ParseNode* ConvertConstant(ParseNode* constant, int32_t target) {
  if (!constant) return nullptr;
  int32_t source = constant->type;
  // This test comes before the refusals, so a String kept as String, or a Null kept as Variant,
  // returns the node and not NULL.
  if (source == target) return constant;
  if ((IsText(source) || IsText(target)) && target != kTypeVariant) return nullptr;
  if (source == kTypeVariant && constant->value.variant.vt == VT_NULL) return nullptr;
  // The scope must be open before Convert runs, so that arithmetic errors set the flag and are not
  // raised.
  FoldingScope scope;
  ValueCell converted{};
  if (!Convert(source, target, constant->value, &converted)) return constant;
  // The old value is released only now, because Convert reads from it, and before the assignment
  // below overwrites the pointers it owns.
  FreeConstantValue(constant);
  constant->value = converted;
  constant->type = target;
  constant->kind = ConstantKind(target);
  return constant;
}
