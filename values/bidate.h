#pragma once
#include <cstdint>

// Serial dates: a Double counting days from 30 December 1899 (serial 0), the
// fraction being the time of day. Negative serials are days before 1899 whose
// fraction still counts forward in magnitude. Years 100 to 9999 are
// supported: serials kSerialMin to kSerialMax.

constexpr int32_t kSerialMin = -657434;  // 1 January 100
constexpr int32_t kSerialMax = 2958465;  // 31 December 9999

// Whether a serial, its time of day included, falls in the years 100 to
// 9999 (the last day's last second rounded: 0.99998843 of a day).
inline bool IsSerialInDateRange(double serial) {
  return serial >= kSerialMin - 0.99998843 && serial <= kSerialMax + 0.99998843;
}

struct CalendarDate {
  int day;
  int month;
  int year;
};

// The serial of a calendar day (integer arithmetic; year 0 has its own
// January and February so that the two directions agree).
int32_t DateToSerial(int day, int month, int year);
// The calendar day of a serial's integer part (truncated toward zero).
CalendarDate SerialToDate(double serial);
// Year 100..9999, month 1..12 and a day that the month has (leap years:
// divisible by 4, and not by 100 unless by 400).
bool IsValidDate(int year, int month, int day);

// DateSerial: years 0..99 mean 1900..1999, months outside 1..12 carry into
// or borrow from the year, days outside the month roll into the neighbouring
// months. A year below 0 or above 9999, or outside 100..9999 after the month
// carry, raises run-time error 5.
int32_t MakeDateSerial(int year, int month, int day);
// TimeSerial: (hour x 3600 + minute x 60 + second) / 86400, unchecked.
double MakeTimeSerial(int hour, int minute, int second);
// A date serial with a time of day: the time counts forward in magnitude,
// so it is subtracted from a negative date.
double CombineDateAndTime(int32_t date, double time);

// The time of day as every routine that reads one sees it: the absolute
// fraction of the serial as seconds of the day, with half a second added
// before truncating, at most the day's last second (a fraction of 0.999995
// is 23:59:59, not the next day's midnight).
int64_t SerialSecondsOfDay(double serial);
// Parts of that time of day.
int SerialHour(double serial);
int SerialMinute(double serial);
int SerialSecond(double serial);
// Day of the week, 1 = Sunday.
int SerialWeekDay(double serial);
