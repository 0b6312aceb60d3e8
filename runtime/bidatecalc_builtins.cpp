/*
 * Reads dates and times out of text and does interval arithmetic on serial dates. The three
 * interval functions first take ownership of their Variants, then turn the word into a unit, then
 * convert the dates, and leave the counting to the date library. Store writes the result on every
 * path that returns.
 */
#include "runtime/bidatecalc_builtins.h"

#include <cmath>

#include "values/bidatecalc.h"
#include "values/biparsedatetime.h"
#include "values/biscopedstring.h"
#include "values/bivariant.h"

namespace {

DateInterval IntervalOf(BiString word) {
  ScopedString text(word);
  return ReadDateInterval(text.Text());
}

// The serial of a date argument (converted in place); false for Null.
bool SerialOf(VARIANT* value, double* serial) {
  if (value->vt == VT_NULL) return false;
  VariantToDate(value, value, true, true);
  *serial = value->date;
  return true;
}

// The type selects the one field that is written: date for VT_DATE, whole for the two integer
// types, and neither for VT_NULL.
VARIANT* Store(VARIANT* result, VARTYPE vt, double date, int32_t whole) {
  VariantInit(result);
  result->vt = vt;
  if (vt == VT_DATE) result->date = date;
  if (vt == VT_I2) result->iVal = static_cast<int16_t>(whole);
  if (vt == VT_I4) result->lVal = whole;
  return result;
}

}  // namespace

VARIANT* ZbiBuiltIn_DateValue(VARIANT* result, BiString text) {
  VARIANT date = ParseDateTime(text, kParseDateTime, false);
  // Truncation toward zero keeps the day for serials before day zero as well: -1.25 is day -1 with
  // a time of 0.25, where rounding down would give day -2.
  return Store(result, VT_DATE, std::trunc(date.date), 0);
}

VARIANT* ZbiBuiltIn_TimeValue(VARIANT* result, BiString text) {
  VARIANT time = ParseDateTime(text, kParseTime, false);
  return Store(result, VT_DATE, time.date, 0);
}

VARIANT* ZbiBuiltIn_DateAdd(VARIANT* result, BiString interval, int32_t number, VARIANT date) {
  ScopedVariant owned;
  owned.value = date;
  // The word is read before the Null test, so an unknown interval raises even when the date is
  // Null.
  DateInterval unit = IntervalOf(interval);
  double serial = 0;
  if (!SerialOf(&owned.value, &serial)) return Store(result, VT_NULL, 0, 0);
  return Store(result, VT_DATE, DateAddSerial(unit, number, serial), 0);
}

VARIANT* ZbiBuiltIn_DateDiff(VARIANT* result, BiString interval, VARIANT date1, VARIANT date2) {
  ScopedVariant first, second;
  first.value = date1;
  second.value = date2;
  DateInterval unit = IntervalOf(interval);
  double from = 0, to = 0;
  // A Null first date ends the test at once, so the second is not converted and cannot raise.
  if (!SerialOf(&first.value, &from) || !SerialOf(&second.value, &to))
    return Store(result, VT_NULL, 0, 0);
  DateDifference difference = DateDiffSerials(unit, from, to);
  // The difference itself says whether it is a Long; otherwise Store narrows it to 16 bits.
  return Store(result, difference.isLong ? VT_I4 : VT_I2, 0, difference.value);
}

VARIANT* ZbiBuiltIn_DatePart(VARIANT* result, BiString interval, VARIANT date) {
  ScopedVariant owned;
  owned.value = date;
  DateInterval unit = IntervalOf(interval);
  double serial = 0;
  if (!SerialOf(&owned.value, &serial)) return Store(result, VT_NULL, 0, 0);
  return Store(result, VT_I2, 0, DatePartOfSerial(unit, serial));
}
