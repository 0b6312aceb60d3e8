/*
 * Reads the local clock as serials or fixed-format text, and sets it from text. Each read takes
 * one snapshot of the clock, so its fields belong to the same moment. The setters first parse the
 * text into fields, with the general date parser or the narrower readers here, and go on to the
 * system clock only if that succeeds; otherwise they raise an error and leave the clock alone.
 */
#include "values/bidatetime.h"

#include <initializer_list>

#include "foundation/zuerror.h"
#include "foundation/zuformat.h"
#include "values/biclock.h"
#include "values/bidate.h"
#include "values/bidateparse.h"
#include "values/bilocale.h"

namespace {

std::tm LocalNow() {
  std::tm now{};
  ReadLocalTime(&now);
  return now;
}

// Reads a run of digits (at least one), saturating far above any clock
// field; false when there is no digit.
bool ReadNumber(std::string_view text, size_t* at, int* value) {
  size_t start = *at;
  *value = 0;
  for (; *at < text.size() && text[*at] >= '0' && text[*at] <= '9'; ++*at) {
    if (*value < 100000) *value = *value * 10 + (text[*at] - '0');
  }
  return *at > start;
}

// Reads one of the separators at the position; the length read, 0 when
// none matches.
size_t ReadSeparator(std::string_view text, size_t at,
                     std::initializer_list<std::string_view> separators) {
  for (std::string_view separator : separators) {
    // An empty separator is skipped, because it would match at every position.
    if (!separator.empty() && text.substr(at, separator.size()) == separator)
      return separator.size();
  }
  return 0;
}

bool ReadDollarDate(std::string_view text, int* month, int* day, int* year) {
  // With one-byte separators, "1-1-95" has the 6 characters of the shortest form and "12-31-1995"
  // the 10 of the longest.
  if (text.size() < 6 || text.size() > 10) return false;
  std::string_view locale = RunTimeHooks.strictQuery() ? "" : IntlDateSeparator();
  size_t at = 0;
  if (!ReadNumber(text, &at, month)) return false;
  size_t first = ReadSeparator(text, at, {"/", "-", locale});
  if (first == 0) return false;
  // The second separator must repeat the first, so "1/2-95" fails.
  std::string_view separator = text.substr(at, first);
  at += first;
  if (!ReadNumber(text, &at, day) || text.substr(at, first) != separator) return false;
  at += first;
  if (!ReadNumber(text, &at, year) || at != text.size()) return false;
  if (*year <= 99) *year += 1900;
  return IsValidDate(*year, *month, *day);
}

bool ReadDollarTime(std::string_view text, int* hour, int* minute, int* second) {
  std::string_view locale = RunTimeHooks.strictQuery() ? "" : IntlTimeSeparator();
  int* fields[] = {hour, minute, second};
  *minute = *second = 0;
  size_t at = 0;
  for (int field = 0; field < 3; ++field) {
    // "10" gives 10:00:00 and "10:30" gives 10:30:00, but "10:" fails because a digit must follow
    // each separator.
    if (!ReadNumber(text, &at, fields[field])) return false;
    if (at == text.size()) return true;
    // After the seconds no separator is accepted, so anything left there fails.
    size_t separator = field < 2 ? ReadSeparator(text, at, {":", locale}) : 0;
    if (separator == 0) return false;
    at += separator;
  }
  return false;
}

void SetDateOrRaise(const CalendarDate& date) {
  if (SetSystemDate(date.day, date.month, date.year) != 0) RaiseError(5);
}

void SetTimeOrRaise(int hour, int minute, int second) {
  if (SetSystemTimeOfDay(hour, minute, second) != 0) RaiseError(5);
}

}  // namespace

bool LocalTimeToSerial(const std::tm& time, double* serial) {
  // tm_year counts from 1900 and tm_mon from 0, so March 1995 arrives as 95 and 2.
  int year = time.tm_year + 1900, month = time.tm_mon + 1;
  if (!IsValidDate(year, month, time.tm_mday)) return false;
  *serial = CombineDateAndTime(DateToSerial(time.tm_mday, month, year),
                               MakeTimeSerial(time.tm_hour, time.tm_min, time.tm_sec));
  return true;
}

bool NowSerial(double* serial) {
  return LocalTimeToSerial(LocalNow(), serial);
}

int32_t TodaySerial() {
  std::tm now = LocalNow();
  return MakeDateSerial(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
}

double TimeOfDaySerial() {
  std::tm now = LocalNow();
  return MakeTimeSerial(now.tm_hour, now.tm_min, now.tm_sec);
}

std::string DateDollarText() {
  std::tm now = LocalNow();
  char text[32];
  // The order and the "-" are fixed, a form ReadDollarDate takes whatever the locale, so the text
  // can be handed back to the Date$ statement.
  ZuSnprintf(text, sizeof text, "%02d-%02d-%04d", now.tm_mon + 1, now.tm_mday, now.tm_year + 1900);
  return text;
}

std::string TimeDollarText() {
  std::tm now = LocalNow();
  char text[32];
  ZuSnprintf(text, sizeof text, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
  return text;
}

void SetDateFromText(std::string_view text) {
  double serial = 0;
  if (!ParseDateTimeText(text, kParseDateTime, &serial)) {
    RaiseError(13);
    return;
  }
  // Only the date goes on to the clock; a time of day in the text is read but not used.
  SetDateOrRaise(SerialToDate(serial));
}

void SetTimeFromText(std::string_view text) {
  double serial = 0;
  if (!ParseDateTimeText(text, kParseTime, &serial)) {
    RaiseError(13);
    return;
  }
  // A date without a time reads as serial 0 in this mode and so asks for midnight.
  SetTimeOrRaise(SerialHour(serial), SerialMinute(serial), SerialSecond(serial));
}

void SetDateFromDollarText(std::string_view text) {
  int month = 0, day = 0, year = 0;
  if (!ReadDollarDate(text, &month, &day, &year)) {
    RaiseError(5);
    return;
  }
  SetDateOrRaise({day, month, year});
}

void SetTimeFromDollarText(std::string_view text) {
  int hour = 0, minute = 0, second = 0;
  if (!ReadDollarTime(text, &hour, &minute, &second)) {
    RaiseError(5);
    return;
  }
  SetTimeOrRaise(hour, minute, second);
}
