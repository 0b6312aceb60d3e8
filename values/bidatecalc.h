#pragma once
#include <cstdint>
#include <string_view>

// Calendar arithmetic on serial dates with the interval words of DateAdd,
// DateDiff and DatePart. Times of day count forward from midnight on every
// day, before 1899 too: the serial's absolute fraction is its time, read
// to the second as SerialSecondsOfDay reads it (rounded half up, never
// past the day's last second) wherever a count or part depends on it.

enum class DateInterval {
  Year,       // "yyyy"
  Quarter,    // "q"
  Month,      // "m"
  DayOfYear,  // "y"
  Day,        // "d"
  WeekDay,    // "w"
  Week,       // "ww"
  Hour,       // "h"
  Minute,     // "n"
  Second,     // "s"
};

// The interval of a word, compared exactly (case matters); any other word
// raises run-time error 5.
DateInterval ReadDateInterval(std::string_view word);

// DateAdd: the serial moved by n intervals. Years and months keep the day,
// lowered to the last day of a shorter month (29 February plus a year is
// 1 March in a common year); days and weeks roll over months and years;
// hours, minutes and seconds move the time of day. A result outside the
// years 100 to 9999 raises run-time error 5.
double DateAddSerial(DateInterval interval, int32_t n, double serial);

// DateDiff: to minus from, counted in whole intervals. Years are an Integer
// (isLong false), everything else a Long; a difference of hours, minutes or
// seconds beyond the Long range raises run-time error 6. "ww" counts the
// Sundays passed.
struct DateDifference {
  int32_t value;
  bool isLong;
};
DateDifference DateDiffSerials(DateInterval interval, double from, double to);

// DatePart: the interval's part of the serial. "y" is the day of the year,
// "w" the weekday (1 = Sunday), "ww" the week of the year (weeks start on
// Sunday; 1 January is in week 1).
int32_t DatePartOfSerial(DateInterval interval, double serial);
