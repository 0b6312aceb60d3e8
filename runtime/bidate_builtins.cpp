/*
 * Builds Date Variants from numeric parts and reads single parts back out of a date. The two
 * builders wrap a computed serial through DateResult. The seven readers share DatePart, which
 * handles Null, conversion and the Integer result, and differ only in the function they give it to
 * pick the part from the serial.
 */
#include "runtime/bidate_builtins.h"

#include "values/bidate.h"
#include "values/bivariant.h"

namespace {

VARIANT* DateResult(VARIANT* result, double serial) {
  VariantInit(result);
  result->vt = VT_DATE;
  result->date = serial;
  return result;
}

// One part of the date the value converts to, as an Integer; Null stays
// Null. Empty when a raised conversion error returns.
VARIANT* DatePart(VARIANT* result, VARIANT* value, int (*part)(double serial)) {
  // The answer is assembled aside and stored last, so the result buffer is untouched while the
  // value is still being converted.
  VARIANT answer;
  VariantInit(&answer);
  if (value->vt == VT_NULL) {
    answer.vt = VT_NULL;
  } else {
    VariantToDate(value, value, true, true);
    // Testing the type again keeps a value that failed to convert from being read as a serial.
    if (value->vt == VT_DATE) {
      answer.vt = VT_I2;
      answer.iVal = static_cast<int16_t>(part(value->date));
    }
  }
  *result = answer;
  return result;
}

}  // namespace

VARIANT* ZbiBuiltIn_DateSerial(VARIANT* result, int16_t year, int16_t month, int16_t day) {
  return DateResult(result, MakeDateSerial(year, month, day));
}

VARIANT* ZbiBuiltIn_TimeSerial(VARIANT* result, int16_t hour, int16_t minute, int16_t second) {
  return DateResult(result, MakeTimeSerial(hour, minute, second));
}

VARIANT* ZbiBuiltIn_Day(VARIANT* result, VARIANT value) {
  // The lambda captures nothing, which lets it convert to the plain function pointer DatePart
  // takes; the same holds for Month and Year.
  return DatePart(result, &value, [](double serial) { return SerialToDate(serial).day; });
}

VARIANT* ZbiBuiltIn_Month(VARIANT* result, VARIANT value) {
  return DatePart(result, &value, [](double serial) { return SerialToDate(serial).month; });
}

VARIANT* ZbiBuiltIn_Year(VARIANT* result, VARIANT value) {
  return DatePart(result, &value, [](double serial) { return SerialToDate(serial).year; });
}

VARIANT* ZbiBuiltIn_WeekDay(VARIANT* result, VARIANT value) {
  // SerialWeekDay already takes a serial and returns an int, so it needs no wrapper.
  return DatePart(result, &value, SerialWeekDay);
}

VARIANT* ZbiBuiltIn_Hour(VARIANT* result, VARIANT value) {
  return DatePart(result, &value, SerialHour);
}

VARIANT* ZbiBuiltIn_Minute(VARIANT* result, VARIANT value) {
  return DatePart(result, &value, SerialMinute);
}

VARIANT* ZbiBuiltIn_Second(VARIANT* result, VARIANT value) {
  return DatePart(result, &value, SerialSecond);
}
