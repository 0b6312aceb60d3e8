/*
 * Prints one date token by its symbol, with the run length choosing between number, short and full
 * forms. Day, month, quarter and year come from the calendar date passed in, while weekday, day of
 * year, minute, second and era are worked out from the serial, so both arguments must describe the
 * same day. Localized names are found by subtracting a zero-based index from the first word's
 * number, which needs word numbers that descend through each series.
 */
#include "values/biformat_datepart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/zustrutil.h"
#include "values/bidatecalc.h"
#include "values/bidateera.h"
#include "values/bilocale.h"

namespace {

// "%d", except that 0 prints "00" (minutes and seconds).
std::string NumberZeroAsTwo(int value) {
  return PaddedNumber(value, value == 0 ? 2 : 1);
}

// A name whole (run 4) or its first three characters (run 3).
std::string NameOfRun(const std::string& name, int run) {
  if (run != 3) return name;
  const char* end = ZuStrCharAdvance(name.c_str(), 3);
  // A null end keeps the whole name.
  return end ? std::string(name.c_str(), end) : name;
}

std::string YearText(int run, double serial, const CalendarDate& date) {
  std::string year = PaddedNumber(date.year, 1);
  if (run == 4) return year;
  std::string dayOfYear = PaddedNumber(DatePartOfSerial(DateInterval::DayOfYear, serial), 1);
  if (run == 1) return dayOfYear;
  // The min keeps substr in range for a year of fewer than two digits. For 5 February 1995, run 1
  // gives "36", run 2 "95", run 4 "1995" and any other run "9536".
  std::string shortYear = year.substr(std::min<size_t>(2, year.size()));
  return run == 2 ? shortYear : shortYear + dayOfYear;
}

std::string EraText(char letter, int run, double serial, const CalendarDate& date) {
  // Truncating toward zero finds the day of a negative serial too: -1.25 is day -1 at 6:00, where
  // rounding down would give day -2.
  int era = EraOfDay(static_cast<int64_t>(std::trunc(serial)));
  if (era < 0) return {};
  if (letter == 'e') return PaddedNumber(date.year - kJapaneseEras[era].baseYear, run);
  int32_t series = run == 1 ? kWordEraLetter : run == 2 ? kWordEraShortName : kWordEraName;
  return LocalizedWord(series - era);
}

}  // namespace

std::string DatePartText(const PictureItem& item, double serial, const CalendarDate& date) {
  const int run = item.width;
  switch (item.symbol) {
    case 'd':
      if (run <= 2) return PaddedNumber(date.day, run);
      return NameOfRun(LocalizedWord(kWordSunday - (SerialWeekDay(serial) - 1)), run);
    case 'w':
      // Weeks are blocks of seven days from 1 January, whatever the weekday: day 7 gives 13 / 7 =
      // 1, day 8 gives 14 / 7 = 2 and day 365 gives 371 / 7 = 53.
      return run == 1 ? PaddedNumber(SerialWeekDay(serial), 1)
                      : PaddedNumber((DatePartOfSerial(DateInterval::DayOfYear, serial) + 6) / 7, 1);
    case 'm':
      if (run <= 2) return PaddedNumber(date.month, run);
      return NameOfRun(LocalizedWord(kWordJanuary - (date.month - 1)), run);
    case 'q': return PaddedNumber((date.month - 1) / 3 + 1, 1);
    case 'y': return YearText(run, serial, date);
    case 'n': {
      int minute = SerialMinute(serial);
      return run == 2 ? PaddedNumber(minute, 2) : NumberZeroAsTwo(minute);
    }
    case 's': {
      int second = SerialSecond(serial);
      return run == 2 ? PaddedNumber(second, 2) : NumberZeroAsTwo(second);
    }
    case 'a':
      return LocalizedWord((run == 3 ? kWordShortDayName : kWordFullDayName) - (SerialWeekDay(serial) - 1));
    case 'e':
    case 'g': return EraText(item.symbol, run, serial, date);
  }
  return {};
}
