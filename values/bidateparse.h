#pragma once
#include <string_view>

#include "values/bilocale.h"

// The reading of dates and times written as text (CVDate, IsDate,
// DateValue, TimeValue, the Date and Time statements, Format of date text,
// date literals): a date from the front of the text and a time after it, or
// a time alone. Numbers-only dates follow the short date picture's order
// unless the numbers force another; years 0..99 mean 1900..1999; a missing
// year is the current one.

enum DateParseMode : int {
  kParseTime = 0,      // the time of day only (00:00:00 after a date alone)
  kParseDate = 1,      // a date only
  kParseDateTime = 2,  // a date, a time, or both
};

// ParseDateTime's core: the serial of the text read in that mode. False
// when the text is not a date or time of that mode (its Variant entry then
// raises error 5 or, when quiet, answers Empty). Numbers-only dates follow
// the profile's order.
bool ParseDateTimeText(std::string_view text, DateParseMode mode, double* serial);
// As above with the order of numbers-only dates given (date literals are
// read month/day/year, so they mean the same date on every server).
bool ParseDateTimeText(std::string_view text, DateParseMode mode, DateOrder order,
                       double* serial);
