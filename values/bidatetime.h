#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The cores of the clock built-ins and statements: Now, Date, Time, Date$,
// Time$ and the Date, Time, Date$ and Time$ statements. Timer is
// SecondsSinceMidnight (biclock.h).

// The serial of a broken-down local time (date plus time of day); false
// when its date is not a valid date of the supported years (Now gives Null).
bool LocalTimeToSerial(const std::tm& time, double* serial);

bool NowSerial(double* serial);  // Now
int32_t TodaySerial();           // Date: the local date's serial
double TimeOfDaySerial();        // Time: the local time of day

std::string DateDollarText();  // Date$: "mm-dd-yyyy"
std::string TimeDollarText();  // Time$: "hh:mm:ss"

// The Date and Time statements, given their value as text: the date (or
// the time of day) that the text reads as moves the clock. A text that is
// no date raises run-time error 13; a clock that cannot be set raises 5.
void SetDateFromText(std::string_view text);
void SetTimeFromText(std::string_view text);

// The Date$ statement: "month-day-year" (6 to 10 characters; separator "/",
// "-", or the locale's date separator unless Option Compatibility Strict;
// years 0..99 mean 1900..1999). The Time$ statement: "hours[:minutes[:seconds]]"
// (separator ":", or the locale's time separator unless Option Compatibility
// Strict). Any other text, or a clock that cannot be set, raises error 5.
void SetDateFromDollarText(std::string_view text);
void SetTimeFromDollarText(std::string_view text);
