/*
 * Converts between calendar dates and serial day numbers in integer arithmetic, and joins or
 * splits the time of day. DateToSerial and SerialToDate are inverses that count years from March,
 * which puts the leap day at the year's end. MakeDateSerial normalizes year and month before using
 * DateToSerial. The hour, minute and second readers share SerialSecondsOfDay, so they agree on one
 * rounding.
 */
#include "values/bidate.h"

#include <algorithm>
#include <cmath>

#include "foundation/zuerror.h"

namespace {

// Serial 0 in the day count of the calendar arithmetic below.
constexpr int kDaysToYearZero = 693959;

// The serial's day number; values far beyond the supported range are clamped
// first, so that no conversion overflows.
int64_t SerialDays(double serial) {
  if (std::isnan(serial)) return 0;
  return static_cast<int64_t>(std::trunc(std::fmax(-1e12, std::fmin(1e12, serial))));
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

}  // namespace

int64_t SerialSecondsOfDay(double serial) {
  double fraction = std::fabs(serial - std::trunc(serial));
  return std::min<int64_t>(static_cast<int64_t>(fraction * 86400.0 + 0.5), 86399);
}

int32_t DateToSerial(int day, int month, int year) {
  // January and February of year 0 would fall into year -1 below, where division truncates the
  // wrong way.
  if (year == 0 && month == 1) return day - 693960;
  if (year == 0 && month == 2) return day - 693929;
  if (month < 3) {
    year -= 1;
    month += 9;
  } else {
    month -= 3;  // March is month 0
  }
  // (153 * month + 2) / 5 is the days before the month, counted from March: 31 for April. For 1
  // January 1900, year 1899 and month 10 give 36159 + 657436 + 306 + 1 - 693900 = 2.
  return (year % 100) * 1461 / 4 + (year / 100) * 146097 / 4 + (153 * month + 2) / 5 + day - 693900;
}

CalendarDate SerialToDate(double serial) {
  int64_t d = SerialDays(serial) + kDaysToYearZero;
  if (d <= 59) {  // January and February of year 0
    if (d > 30) return {static_cast<int>(d - 30), 2, 0};
    return {static_cast<int>(d + 1), 1, 0};
  }
  // Peels off centuries, then years, then months; 146097 days make 400 years and 1461 make four.
  // Serial 2 gives century 18, year 99, month index 10 and day 1: 1 January 1900.
  int64_t e = 4 * (d - 59) - 1;
  int64_t g = ((e % 146097) / 4) * 4 + 3;
  int64_t year = (e / 146097) * 100 + g / 1461;
  int64_t h = ((g % 1461) + 4) / 4 * 5 - 3;
  int64_t monthIndex = h / 153;
  int day = static_cast<int>(((h % 153) + 5) / 5);
  if (monthIndex > 9) return {day, static_cast<int>(monthIndex - 9), static_cast<int>(year + 1)};
  return {day, static_cast<int>(monthIndex + 3), static_cast<int>(year)};
}

bool IsValidDate(int year, int month, int day) {
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  if (day <= 28) return true;
  if (month == 2) return day == 29 && IsLeapYear(year);
  if (day == 31)
    return month == 1 || month == 3 || month == 5 || month == 7 || month == 8 || month == 10 ||
           month == 12;
  return day <= 30;
}

int32_t MakeDateSerial(int year, int month, int day) {
  if (year < 0 || year > 9999) {
    RaiseError(5);
    return 0;
  }
  if (year <= 99) year += 1900;
  if (month > 12) {
    year += month / 12;
    month %= 12;
  }
  // Also repairs a multiple of 12 from the step above: month 24 became two years and month 0,
  // which now borrows one year back as December.
  if (month < 1) {
    int borrowed = (12 - month) / 12;
    year -= borrowed;
    month += 12 * borrowed;
  }
  if (year < 100 || year > 9999) {
    RaiseError(5);
    return 0;
  }
  // Days the month may lack are counted on from its first: 30 February 2023 is 1 February plus 29
  // days, 2 March.
  if (day < 1 || day >= 31 || (month == 2 && day >= 29))
    return DateToSerial(1, month, year) + (day - 1);
  return DateToSerial(day, month, year);
}

double MakeTimeSerial(int hour, int minute, int second) {
  return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

double CombineDateAndTime(int32_t date, double time) {
  // Day -1 at 06:00 is -1.25, not -0.75.
  return date < 0 ? date - time : date + time;
}

int SerialHour(double serial) {
  return static_cast<int>(SerialSecondsOfDay(serial) / 3600);
}

int SerialMinute(double serial) {
  return static_cast<int>(SerialSecondsOfDay(serial) / 60 % 60);
}

int SerialSecond(double serial) {
  return static_cast<int>(SerialSecondsOfDay(serial) % 60);
}

int SerialWeekDay(double serial) {
  return static_cast<int>((SerialDays(serial) + 693965) % 7 + 1);
}
