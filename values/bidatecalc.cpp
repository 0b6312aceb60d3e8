/*
 * Adds intervals to serial dates, measures intervals between two dates and extracts single parts.
 * ReadDateInterval maps a word to the enum on which the three public calculations switch. Day,
 * month and year additions change the day number and carry the time of day along unchanged,
 * whereas hours, minutes and seconds move on a continuous time line. Both kinds rejoin day and
 * time in CheckedSerial, which enforces the supported years. Differences subtract counts of
 * calendar units or elapsed units, so results depend on how each unit is counted.
 */
#include "values/bidatecalc.h"

#include <cmath>
#include <limits>

#include "foundation/zuerror.h"
#include "values/bidate.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kDaysToSundayBase = 693965;  // (days + this) mod 7 is 0 on a Sunday

struct IntervalWord {
  std::string_view word;
  DateInterval interval;
};

constexpr IntervalWord kIntervalWords[] = {
    {"yyyy", DateInterval::Year},   {"q", DateInterval::Quarter},  {"m", DateInterval::Month},
    {"y", DateInterval::DayOfYear}, {"d", DateInterval::Day},      {"w", DateInterval::WeekDay},
    {"ww", DateInterval::Week},     {"h", DateInterval::Hour},     {"n", DateInterval::Minute},
    {"s", DateInterval::Second},
};

// Truncation, not floor, matches the serial format: -1.25 is day -1 with time 0.25, where floor
// would give day -2.
int64_t Days(double serial) {
  return static_cast<int64_t>(std::trunc(serial));
}

double TimeOfDay(double serial) {
  return std::fabs(serial - std::trunc(serial));
}

// The serial of a day and a time of day; a day outside the years 100 to
// 9999 raises 5.
double CheckedSerial(int64_t days, double time) {
  if (days < kSerialMin || days > kSerialMax) {
    RaiseError(5);
    return 0;
  }
  return CombineDateAndTime(static_cast<int32_t>(days), time);
}

// Years and months: the day is kept, or lowered to the month's last day.
double AddMonths(double serial, int64_t months) {
  CalendarDate date = SerialToDate(serial);
  int64_t month = date.month + months;
  // Carries in both directions: January minus two months makes month -1, which borrows one year
  // and becomes November. The sums stay in 64 bits until the year has been checked, so the later
  // casts to int lose nothing.
  int64_t year = date.year + (month - 1 >= 0 ? (month - 1) / 12 : -((12 - month) / 12));
  month = ((month - 1) % 12 + 12) % 12 + 1;
  if (year < 100 || year > 9999) {
    RaiseError(5);
    return 0;
  }
  int day = date.day;
  // 31 January plus one month ends on 28 or 29 February.
  while (day > 28 && !IsValidDate(static_cast<int>(year), static_cast<int>(month), day))
    --day;
  return CheckedSerial(DateToSerial(day, static_cast<int>(month), static_cast<int>(year)),
                       TimeOfDay(serial));
}

// Unlike AddMonths, this does not lower the day: 29 February 2020 plus one year is 1 March 2021,
// while plus 12 months is 28 February 2021.
double AddYears(double serial, int64_t years) {
  CalendarDate date = SerialToDate(serial);
  int64_t year = date.year + years;
  if (year < 100 || year > 9999) {
    RaiseError(5);
    return 0;
  }
  // DateToSerial counts 29 February of a common year as 1 March.
  return CheckedSerial(DateToSerial(date.day, date.month, static_cast<int>(year)),
                       TimeOfDay(serial));
}

// Hours, minutes and seconds move along the time line: the day plus its
// time of day, whatever the serial's sign.
double AddSeconds(double serial, double seconds) {
  // Adding to the raw serial would run backwards before day 0. For -1.75 (day -1, 18:00) plus 12
  // hours, -1 + 0.75 + 0.5 gives 0.25, which is 06:00 on day 0.
  double moment = static_cast<double>(Days(serial)) + TimeOfDay(serial) + seconds / kSecondsPerDay;
  // The negated test also rejects NaN.
  if (!(moment >= kSerialMin && moment < kSerialMax + 1.0)) {
    RaiseError(5);
    return 0;
  }
  // Floor leaves a non-negative time of day: a moment of -0.25 is day -1 with time 0.75, stored as
  // -1.75.
  double day = std::floor(moment);
  return CheckedSerial(static_cast<int64_t>(day), moment - day);
}

int DayOfYear(double serial) {
  CalendarDate date = SerialToDate(serial);
  return DateToSerial(date.day, date.month, date.year) - DateToSerial(1, 1, date.year) + 1;
}

// 0 on a Sunday.
int64_t DayIndex(int64_t days) {
  // The second % is needed because the first keeps the sign of a negative sum.
  return ((days + kDaysToSundayBase) % 7 + 7) % 7;
}

// The whole intervals of u seconds from serial 0 to the serial, the time
// of day read as the other time routines read it.
int64_t CountUnits(double serial, int64_t unit) {
  // The units used, 3600, 60 and 1, divide a day evenly, so only the time of day is truncated.
  // Subtracting two counts therefore gives boundaries crossed: 10:59 to 11:00 is one hour.
  return SerialSecondsOfDay(serial) / unit + Days(serial) * kSecondsPerDay / unit;
}

int32_t LongDifference(int64_t difference) {
  // A difference in seconds passes the Long range after about 68 years.
  if (difference < std::numeric_limits<int32_t>::min() ||
      difference > std::numeric_limits<int32_t>::max()) {
    RaiseError(6);
    return 0;
  }
  return static_cast<int32_t>(difference);
}

// The next Sunday after the day (a Sunday moves a whole week).
int64_t NextSunday(double serial) {
  return Days(serial) + 7 - DayIndex(Days(serial));
}

}  // namespace

DateInterval ReadDateInterval(std::string_view word) {
  // The match is exact, so a word in capitals is not found and raises 5.
  for (const IntervalWord& entry : kIntervalWords)
    if (entry.word == word) return entry.interval;
  RaiseError(5);
  return DateInterval::Day;
}

double DateAddSerial(DateInterval interval, int32_t n, double serial) {
  switch (interval) {
    case DateInterval::Year: return AddYears(serial, n);
    // Widened first, since three times a large n would overflow 32 bits.
    case DateInterval::Quarter: return AddMonths(serial, 3 * int64_t{n});
    case DateInterval::Month: return AddMonths(serial, n);
    case DateInterval::DayOfYear:
    case DateInterval::Day:
    // All three intervals add plain days; WeekDay skips no weekends.
    case DateInterval::WeekDay: return CheckedSerial(Days(serial) + n, TimeOfDay(serial));
    case DateInterval::Week: return CheckedSerial(Days(serial) + 7 * int64_t{n}, TimeOfDay(serial));
    case DateInterval::Hour: return AddSeconds(serial, 3600.0 * n);
    case DateInterval::Minute: return AddSeconds(serial, 60.0 * n);
    case DateInterval::Second: return AddSeconds(serial, n);
  }
  return serial;
}

DateDifference DateDiffSerials(DateInterval interval, double from, double to) {
  CalendarDate a = SerialToDate(from), b = SerialToDate(to);
  switch (interval) {
    case DateInterval::Year: return {b.year - a.year, false};
    case DateInterval::Quarter:
      // Numbers quarters continuously across years: December 1999 is 7999 and January 2000 is
      // 8000, so a single day between them can count as one quarter.
      return {(b.month + 12 * b.year - 1) / 3 - (a.month + 12 * a.year - 1) / 3, true};
    case DateInterval::Month: return {(b.month + 12 * b.year) - (a.month + 12 * a.year), true};
    case DateInterval::DayOfYear:
    case DateInterval::Day: return {LongDifference(Days(to) - Days(from)), true};
    // WeekDay counts full spans of seven days, while Week below counts Sundays reached: from a
    // Saturday to the next day gives 0 here and 1 there.
    case DateInterval::WeekDay: return {LongDifference((Days(to) - Days(from)) / 7), true};
    case DateInterval::Week: return {LongDifference((NextSunday(to) - NextSunday(from)) / 7), true};
    case DateInterval::Hour: return {LongDifference(CountUnits(to, 3600) - CountUnits(from, 3600)), true};
    case DateInterval::Minute: return {LongDifference(CountUnits(to, 60) - CountUnits(from, 60)), true};
    case DateInterval::Second: return {LongDifference(CountUnits(to, 1) - CountUnits(from, 1)), true};
  }
  return {0, true};
}

int32_t DatePartOfSerial(DateInterval interval, double serial) {
  CalendarDate date = SerialToDate(serial);
  switch (interval) {
    case DateInterval::Year: return date.year;
    case DateInterval::Quarter: return (date.month - 1) / 3 + 1;
    case DateInterval::Month: return date.month;
    case DateInterval::DayOfYear: return DayOfYear(serial);
    case DateInterval::Day: return date.day;
    case DateInterval::WeekDay: return static_cast<int32_t>(DayIndex(Days(serial)) + 1);
    case DateInterval::Week: {
      int dayOfYear = DayOfYear(serial);
      int64_t firstDays = DateToSerial(1, 1, date.year);
      // Days from 1 January to the year's first Sunday; 0 when the year starts on one.
      auto untilSunday = static_cast<int>((7 - DayIndex(firstDays)) % 7);
      int shifted = dayOfYear - untilSunday;
      int weeks = shifted > 0 ? (shifted + 6) / 7 : -(-shifted / 7);  // rounded up
      // The days before the first Sunday form week 1 of their own. In 2000, which began on a
      // Saturday, 1 January has shifted 0 and gives week 1; 2 January has shifted 1 and gives week
      // 2.
      return weeks + (untilSunday != 0 ? 1 : 0);
    }
    case DateInterval::Hour: return SerialHour(serial);
    case DateInterval::Minute: return SerialMinute(serial);
    case DateInterval::Second: return SerialSecond(serial);
  }
  return 0;
}
