#include <cmath>

#include "foundation/zuerror.h"
#include "foundation/zustrutil.h"
#include "interpreter/bievdata_internal.h"
#include "interpreter/bievops_internal.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievsupport.h"
#include "symbols/opcodes.h"
#include "values/bicurrency.h"
#include "values/binumtext.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/bivarop.h"

// The conversions between value types: the top cell of source type t
// becomes the family's target type in place.

namespace {

constexpr double kSingleMaximum = 3.4028234663852886e38;
constexpr double kSingleMinimumNormal = 1.1754943508222875e-38;

// A floating value rounded half to even; outside low..high (or NaN) raises 6.
double RoundedInRange(double value, double low, double high) {
  double rounded = RoundToEven(value);
  if (!(rounded >= low && rounded <= high)) RaiseError(kValueAboveRange);
  return rounded;
}

double FloatOf(const ValueCell& cell, int32_t type) {
  return type == kTypeSingle ? cell.single : cell.doubleValue;
}

// A Variant that must hold a value: Null raises 94; otherwise it is
// converted (and consumed) into the cell as that type.
void VariantToType(ValueCell* cell, int32_t type) {
  if (cell->variant.vt == VT_NULL) RaiseError(kInvalidUseOfNull);
  VARIANT source = cell->variant;
  *cell = {};
  VariantToValue(cell, &source, type);
}

int16_t ToInteger(ValueCell* cell, int32_t source) {
  switch (source) {
    case kTypeLong:
      if (cell->longValue < -32768 || cell->longValue > 32767) RaiseError(kValueAboveRange);
      return static_cast<int16_t>(cell->longValue);
    case kTypeSingle:
    case kTypeDouble:
      return static_cast<int16_t>(RoundedInRange(FloatOf(*cell, source), -32768, 32767));
    default:
      return CurrencyToInteger(cell->currency);
  }
}

int32_t ToLong(ValueCell* cell, int32_t source) {
  switch (source) {
    case kTypeInteger: return cell->integer;
    case kTypeLong: return cell->longValue;
    case kTypeSingle:
    case kTypeDouble:
      return static_cast<int32_t>(RoundedInRange(FloatOf(*cell, source), -2147483648.0, 2147483647.0));
    default: return CurrencyToLong(cell->currency);
  }
}

double ToDouble(const ValueCell* cell, int32_t source) {
  switch (source) {
    case kTypeInteger: return cell->integer;
    case kTypeLong: return cell->longValue;
    case kTypeSingle: return cell->single;
    case kTypeDouble: return cell->doubleValue;
    default: return CurrencyToDouble(cell->currency);
  }
}

float DoubleToSingle(double value) {
  double magnitude = std::fabs(value);
  if (magnitude > kSingleMaximum) RaiseError(kValueAboveRange);
  if (magnitude != 0 && magnitude < kSingleMinimumNormal) RaiseError(kValueBelowRange);
  return static_cast<float>(value);
}

// The handlers of the numeric target families share one shape: a Variant
// source goes through the Variant conversion, a typed one through its rule.
template <int32_t kBase, int32_t kTarget>
bool Convert(EvalRegisters& r) {
  ValueCell* cell = r.top - 1;
  int32_t source = r.opcode - kBase;
  if (source == kTypeVariant) {
    VariantToType(cell, kTarget);
    return true;
  }
  ValueCell result{};
  switch (kTarget) {
    case kTypeInteger: result.integer = ToInteger(cell, source); break;
    case kTypeInt32:
    case kTypeLong: result.longValue = ToLong(cell, source); break;
    case kTypeCurrency:
      result.currency = source == kTypeInteger || source == kTypeLong
                            ? LongToCurrency(ToLong(cell, source))
                            : DoubleToCurrency(ToDouble(cell, source));
      break;
    case kTypeSingle:
      result.single = source == kTypeCurrency ? CurrencyToSingle(cell->currency)
                                              : DoubleToSingle(ToDouble(cell, source));
      break;
    default: result.doubleValue = ToDouble(cell, source); break;
  }
  *cell = result;
  return true;
}

bool ToVariant(EvalRegisters& r) {
  ValueCell* cell = r.top - 1;
  ValueToVariant(&cell->variant, cell, r.opcode - kOpFamilyToVariantFrom);
  return true;
}

// CStr, Str$, Hex$ and Oct$ by the form operand; a _CString has none.
bool ToText(EvalRegisters& r) {
  ValueCell* cell = r.top - 1;
  int32_t source = r.opcode - kOpFamilyToStringFrom;
  if (source == kTypeCString) {
    cell->string = TemporaryStringOf(cell->cString ? cell->cString : "");
    return true;
  }
  int32_t form = *r.pc++;
  switch (source) {
    case kTypeInteger:
      cell->string = IntegerToText(cell->integer, form, true);
      break;
    case kTypeLong:
      cell->string = IntegerToText(cell->longValue, form, false);
      break;
    case kTypeVariant:
      // An object (Print o, CStr of an object) stands for its value.
      if (cell->variant.vt == VT_OBJECTREF) TakeObjectDefaultValue(&cell->variant);
      if (cell->variant.vt == VT_NULL) RaiseError(kInvalidUseOfNull);
      if (cell->variant.vt == VT_BSTR && form != 8 && form != 16) {
        cell->string = VariantToString(&cell->variant, true);
        break;
      }
      [[fallthrough]];
    default: {
      ValueCell value = *cell;
      cell->string = NumberToText(source, &value, form);
      break;
    }
  }
  return true;
}

// Fix truncates toward zero, Int takes the floor; Currency goes through Double.
template <bool kFloor>
bool Round(EvalRegisters& r) {
  ValueCell* cell = r.top - 1;
  auto whole = [](double value) { return kFloor ? std::floor(value) : std::trunc(value); };
  switch (r.opcode - (kFloor ? kOpFamilyInt : kOpFamilyFix)) {
    case kTypeSingle: cell->single = static_cast<float>(whole(cell->single)); break;
    case kTypeDouble: cell->doubleValue = whole(cell->doubleValue); break;
    case kTypeCurrency:
      cell->currency = DoubleToCurrency(whole(CurrencyToDouble(cell->currency)));
      break;
    default:
      if (kFloor) VariantInt(&cell->variant);
      else VariantFix(&cell->variant);
      break;
  }
  return true;
}

bool ToNumericVariant(EvalRegisters& r) {
  VARIANT* variant = &r.top[-1].variant;
  VariantToNumeric(variant, variant);
  return true;
}

bool ToTextVariant(EvalRegisters& r) {
  VARIANT* variant = &r.top[-1].variant;
  if (variant->vt != VT_NULL) VariantToText(variant, variant);
  return true;
}

// A _CString: a new NUL-terminated copy of the text, which its receiver
// owns; a temporary String is freed.
bool ToCString(EvalRegisters& r) {
  ValueCell* cell = r.top - 1;
  BiString text = r.opcode == kOpToCStringFromVariant ? VariantToString(&cell->variant, true)
                                                      : cell->string;
  char* copy = ZuStrDup(text.text);
  FreeTemporaryString(text.text, text.length);
  *cell = {};
  if (!copy) RaiseError(kInsufficientMemory);
  cell->cString = copy;
  return true;
}

// CVDate: the Variant becomes a Date unless it is Null; numeric text is a
// day count.
bool CVDate(EvalRegisters& r) {
  VARIANT* variant = &r.top[-1].variant;
  if (variant->vt != VT_NULL) VariantToDate(variant, variant, true, true);
  return true;
}

}  // namespace

void InstallConversionInstructions() {
  constexpr auto V = kTypeVariant, I = kTypeInteger, L = kTypeLong, S = kTypeSingle,
                 D = kTypeDouble, C = kTypeCurrency, T = kTypeString, Z = kTypeCString;
  InstallFamily(kOpFamilyToVariantFrom, {I, L, S, D, C, T}, ToVariant);
  InstallFamily(kOpFamilyToIntegerFrom, {V, L, S, D, C},
                Convert<kOpFamilyToIntegerFrom, kTypeInteger>);
  InstallFamily(kOpFamilyToInt32From, {V, I, L, S, D, C}, Convert<kOpFamilyToInt32From, kTypeInt32>);
  InstallFamily(kOpFamilyToLongFrom, {V, I, S, D, C}, Convert<kOpFamilyToLongFrom, kTypeLong>);
  InstallFamily(kOpFamilyToCurrencyFrom, {V, I, L, S, D},
                Convert<kOpFamilyToCurrencyFrom, kTypeCurrency>);
  InstallFamily(kOpFamilyToSingleFrom, {V, I, L, D, C}, Convert<kOpFamilyToSingleFrom, kTypeSingle>);
  InstallFamily(kOpFamilyToDoubleFrom, {V, I, L, S, C}, Convert<kOpFamilyToDoubleFrom, kTypeDouble>);
  InstallFamily(kOpFamilyToStringFrom, {V, I, L, S, D, C, Z}, ToText);
  InstallFamily(kOpFamilyFix, {V, S, D, C}, Round<false>);
  InstallFamily(kOpFamilyInt, {V, S, D, C}, Round<true>);
  SetInstructionHandler(kOpToNumericVariant, ToNumericVariant);
  SetInstructionHandler(kOpToTextVariant, ToTextVariant);
  InstallFamily(kOpFamilyToCStringFrom, {V, T}, ToCString);
  SetInstructionHandler(kOpCVDate, CVDate);
}
