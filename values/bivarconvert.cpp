/*
 * Turns an owned Variant into text, a date or a truth value and consumes it on the way.
 * VariantToText and VariantToDate sort the source by type, convert it, clear it and then fill the
 * destination; VariantIsTrue works in place. Unsuitable types end in FailConversion, which clears
 * both sides before raising. An object reference can become text only through the installed
 * reader, a pointer shared by the whole program.
 */
#include <cstring>

#include "foundation/zuerror.h"
#include "values/bicurrency.h"
#include "values/bidateparse.h"
#include "values/binumtext.h"
#include "values/bivarcoerce.h"
#include "values/bivariant.h"
#include "values/bivariant_internal.h"

namespace {

// In an OLE date the fraction is the time of day even when the day count is negative, so the last
// second of the first day is the numerically smallest valid value, below -657434.0.
constexpr double kFirstDay = -657434.99998843;  // 1 January 100, 23:59:59
constexpr double kLastDay = 2958465.99998843;   // 31 December 9999, 23:59:59

// Text that never reads as a date where numbers are not allowed: empty,
// starting with "&", or digits alone after an optional sign.
bool RefusedAsDate(std::string_view text) {
  if (text.empty() || text[0] == '&') return true;
  size_t at = text[0] == '+' || text[0] == '-' ? 1 : 0;
  // A lone sign is refused too, because nothing follows it. "20240101" is refused, while "1/2"
  // passes on to the date parser because of its slash.
  return text.find_first_not_of("0123456789", at) == std::string_view::npos;
}

// The day count of a String Variant's text; false when it gives none.
bool DateOfText(const VARIANT& source, bool numbersAllowed, double* serial) {
  std::string text = NarrowTextOf(source.bstrVal);
  // Numbers are settled before the date parser sees the text: "36526" is day 36526 when numbers
  // are allowed and is refused when they are not.
  if (numbersAllowed && IsNumericText(text)) return ParseVariantNumber(text, serial);
  if (!numbersAllowed && RefusedAsDate(text)) return false;
  return ParseDateTimeText(text, kParseDateTime, serial);
}

ObjectValueReader g_objectValueReader = nullptr;

}  // namespace

ObjectValueReader SetObjectValueReader(ObjectValueReader reader) {
  ObjectValueReader previous = g_objectValueReader;
  g_objectValueReader = reader;
  return previous;
}

void VariantToText(VARIANT* destination, VARIANT* source) {
  // The reader replaces the source in place, so the switch judges the default member's value. With
  // no reader the type is still 15 and ends in error 51.
  if (source->vt == VT_OBJECTREF && g_objectValueReader) g_objectValueReader(source);
  switch (source->vt) {
    case VT_BSTR:
      return MoveVariant(destination, source);
    case VT_NULL:
      return FailConversion(destination, source, 94);
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_VARIANT:
    case VT_UNKNOWN:
      return FailConversion(destination, source, 13);
    default:
      if (source->vt > VT_UNKNOWN) return FailConversion(destination, source, 51);
  }
  VARIANT text;
  VariantInit(&text);
  // The types that get here all have a formatting rule in the coercion table, so a failure means
  // the string could not be allocated.
  if (VariantChangeType(&text, source, VT_BSTR) != S_OK)
    return FailConversion(destination, source, 14);
  ClearVariant(source);
  MoveVariant(destination, &text);
}

void VariantToDate(VARIANT* destination, VARIANT* source, bool numbersAllowed, bool rangeCheck) {
  double serial = 0;
  switch (source->vt) {
    case VT_EMPTY:
      break;
    case VT_NULL:
      return FailConversion(destination, source, 94);
    // Both types share iVal; True gives -1, the day before day 0, which is 29 December 1899.
    case VT_I2:
    case VT_BOOL:
      serial = source->iVal;
      break;
    case VT_I4:
      serial = source->lVal;
      break;
    case VT_R4:
      serial = source->fltVal;
      break;
    case VT_R8:
    case VT_DATE:
      serial = source->dblVal;
      break;
    case VT_CY:
      serial = CurrencyToDouble(source->cyVal);
      break;
    case VT_BSTR:
      if (!DateOfText(*source, numbersAllowed, &serial))
        return FailConversion(destination, source, 13);
      break;
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_VARIANT:
    case VT_UNKNOWN:
      return FailConversion(destination, source, 13);
    default:
      return FailConversion(destination, source, 51);
  }
  // Written as a negated range test so that NaN is refused as well.
  if (rangeCheck && !(serial >= kFirstDay && serial <= kLastDay))
    return FailConversion(destination, source, numbersAllowed ? 13 : 5);
  // The day count is already in a local, so both cells can be cleared even when they are the same
  // one.
  ClearVariant(source);
  ClearVariant(destination);
  destination->vt = VT_DATE;
  destination->date = serial;
}

bool VariantIsTrue(VARIANT* variant) {
  // If the text is no number and the raise returns, the Variant is Empty and the result is false.
  if (variant->vt == VT_BSTR) StringVariantToNumber(variant);
  uint32_t singleBits;
  uint64_t doubleBits;
  bool truth = false;
  switch (variant->vt) {
    case VT_EMPTY:
    case VT_NULL:
      break;
    case VT_I2:
    case VT_BOOL:
      truth = variant->iVal != 0;
      break;
    case VT_I4:
      truth = variant->lVal != 0;
      break;
    case VT_CY:
      truth = variant->cyVal != 0;
      break;
    case VT_R4:
      std::memcpy(&singleBits, &variant->fltVal, sizeof singleBits);
      // The sign bit is masked off, so 0.0 and -0.0 are both false; any other bit pattern, NaN
      // included, is true.
      truth = (singleBits & 0x7FFFFFFFu) != 0;
      break;
    case VT_R8:
    case VT_DATE:
      std::memcpy(&doubleBits, &variant->dblVal, sizeof doubleBits);
      truth = (doubleBits & 0x7FFFFFFFFFFFFFFFull) != 0;
      break;
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_VARIANT:
    case VT_UNKNOWN:
      FailConversion(variant, variant, 13);
      return false;
    default:
      FailConversion(variant, variant, 51);
      return false;
  }
  ClearVariant(variant);
  return truth;
}
