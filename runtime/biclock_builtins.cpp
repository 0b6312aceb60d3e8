/*
 * Hands out clock readings as Variants or temporary strings, and passes text to the setters that
 * change the clock. The four statements share two helpers, one for each kind of argument, which
 * take the setter as a function pointer. The Variant statements and the $ statements use different
 * setters, as they read different forms of text.
 */
#include "runtime/biclock_builtins.h"

#include <string_view>

#include "foundation/zuerror.h"
#include "values/biclock.h"
#include "values/bidatetime.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

namespace {

VARIANT* Deliver(VARIANT* result, VARTYPE vt, double value) {
  VariantInit(result);
  result->vt = vt;
  // A Date and a Double occupy the same eight bytes of the Variant, so one store serves both;
  // under VT_NULL the number means nothing.
  result->dblVal = value;
  return result;
}

// The Date and Time statements: a String or a Date, as text, goes to the
// setter; other types raise error 13.
void SetClockFromVariant(VARIANT* value, void (*setter)(std::string_view text)) {
  if (value->vt != VT_BSTR && value->vt != VT_DATE) {
    // Clearing comes before the raise, so the argument is released even if RaiseError does not
    // return.
    ClearVariant(value);
    RaiseError(13);
    return;
  }
  // The setter gets only a view, so the string has to stay owned here until it returns.
  ScopedString text(VariantToString(value, true));
  setter(text.Text());
}

void SetClockFromString(BiString text, void (*setter)(std::string_view text)) {
  ScopedString argument(text);
  setter(argument.Text());
}

}  // namespace

VARIANT* ZbiBuiltIn_Now(VARIANT* result) {
  double serial = 0;
  if (!NowSerial(&serial)) return Deliver(result, VT_NULL, 0);
  return Deliver(result, VT_DATE, serial);
}

VARIANT* ZbiBuiltIn_Date(VARIANT* result) {
  return Deliver(result, VT_DATE, TodaySerial());
}

VARIANT* ZbiBuiltIn_Time(VARIANT* result) {
  return Deliver(result, VT_DATE, TimeOfDaySerial());
}

VARIANT* ZbiBuiltIn_Timer(VARIANT* result) {
  return Deliver(result, VT_R8, SecondsSinceMidnight());
}

BiString ZbiBuiltIn_Date_() {
  return TemporaryStringOf(DateDollarText());
}

BiString ZbiBuiltIn_Time_() {
  return TemporaryStringOf(TimeDollarText());
}

void ZbiBuiltIn_DateStmt(VARIANT value) {
  SetClockFromVariant(&value, SetDateFromText);
}

void ZbiBuiltIn_TimeStmt(VARIANT value) {
  SetClockFromVariant(&value, SetTimeFromText);
}

void ZbiBuiltIn_DateStmt_(BiString text) {
  SetClockFromString(text, SetDateFromDollarText);
}

void ZbiBuiltIn_TimeStmt_(BiString text) {
  SetClockFromString(text, SetTimeFromDollarText);
}
