#pragma once
#include <cstdint>

#include "platform/oleauto.h"

// The Variant built-ins that build serial dates and take them apart. Each
// writes its result into the buffer given first (whose old contents are not
// looked at) and returns it; a Variant argument is the routine's own and is
// cleared.

// DateSerial: a Date (MakeDateSerial: years 0..99 mean 1900..1999, months
// and days roll over; error 5 for a year out of range).
VARIANT* ZbiBuiltIn_DateSerial(VARIANT* result, int16_t year, int16_t month, int16_t day);
// TimeSerial: a Date of (hour x 3600 + minute x 60 + second) / 86400,
// unchecked.
VARIANT* ZbiBuiltIn_TimeSerial(VARIANT* result, int16_t hour, int16_t minute, int16_t second);

// The parts of a date as Integers. Null gives Null; any other value
// converts to a Date, numbers and numeric text as day counts; text that is
// no date, and a day outside the years 100 to 9999, raise error 13.
VARIANT* ZbiBuiltIn_Day(VARIANT* result, VARIANT value);
VARIANT* ZbiBuiltIn_Month(VARIANT* result, VARIANT value);
VARIANT* ZbiBuiltIn_Year(VARIANT* result, VARIANT value);
VARIANT* ZbiBuiltIn_WeekDay(VARIANT* result, VARIANT value);  // 1 = Sunday
// The time of day, to the nearest second (a fraction of 0.999995 is hour 24).
VARIANT* ZbiBuiltIn_Hour(VARIANT* result, VARIANT value);
VARIANT* ZbiBuiltIn_Minute(VARIANT* result, VARIANT value);
VARIANT* ZbiBuiltIn_Second(VARIANT* result, VARIANT value);
