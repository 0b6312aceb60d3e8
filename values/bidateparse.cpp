/*
 * Turns text holding a date, a time or both into a serial. The text is rewritten for double-byte
 * code pages, trimmed and split into tokens; a reader then takes a date from the front and a time
 * from what remains, and the mode decides which of the two becomes the answer. The last part read
 * must end exactly at the End token, so leftover words or numbers make the text fail.
 */
#include "values/bidateparse.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/zuerror.h"
#include "values/biclock.h"
#include "values/bidate.h"
#include "values/bidateprep.h"
#include "values/bidatetoken.h"
#include "values/bilocale.h"

namespace {

// Absent means the tokens do not have the shape of the part, so another reading may still be
// tried; Fail means they have it but with unusable values, and rejects the whole text.
enum class PartResult { Absent, Read, Fail };

// A one-byte setting as a separator value; -1 when the setting is longer
// (a separator token holds one byte).
int SeparatorOf(const char* setting) {
  // An empty setting gives -1 too. Separator tokens hold 0 to 255, so -1 matches none of them.
  return std::strlen(setting) == 1 ? static_cast<unsigned char>(setting[0]) : -1;
}

int CurrentYear() {
  std::tm now{};
  ReadLocalTime(&now);
  return now.tm_year + 1900;
}

class DateTimeReader {
public:
  DateTimeReader(const std::vector<DateToken>& tokens, DateOrder order)
      : tokens_(tokens), order_(order), timeSeparator_(SeparatorOf(IntlTimeSeparator())) {}

  DateTokenKind Kind(size_t at) const {
    return at < tokens_.size() ? tokens_[at].kind : DateTokenKind::End;
  }
  int32_t Value(size_t at) const { return at < tokens_.size() ? tokens_[at].value : 0; }

  bool IsTimeSeparator(size_t at) const {
    return Kind(at) == DateTokenKind::Separator &&
           (Value(at) == ':' || Value(at) == timeSeparator_);
  }

  // A further number of a date: separator, number, and no time separator
  // after it (which would make the number an hour).
  bool FurtherNumberAt(size_t at) const {
    // In "1/2 3:04" the 3 is token 4, and the ":" at token 5 keeps it from being read as the year,
    // so it is left for ReadTime.
    return Kind(at) == DateTokenKind::Separator && Kind(at + 1) == DateTokenKind::Number &&
           !IsTimeSeparator(at + 2);
  }

  // The date at the front of the tokens; *next is the token after it.
  PartResult ReadDate(int32_t* serial, size_t* next) const {
    int year = 0, month = 0, day = 0;
    PartResult found = HasMonthName() ? ReadNamedDate(&year, &month, &day, next)
                                      : ReadNumericDate(&year, &month, &day, next);
    if (found != PartResult::Read) return found;
    if (year >= 0 && year <= 99) year += 1900;
    // A date of the right shape but off the calendar, such as 31 April, fails the text here
    // instead of being tried as a time.
    if (!IsValidDate(year, month, day)) return PartResult::Fail;
    *serial = MakeDateSerial(year, month, day);
    return PartResult::Read;
  }

  // A time of day starting at the token; *next is the token after it.
  PartResult ReadTime(size_t at, double* time, size_t* next) const {
    if (Kind(at) != DateTokenKind::Number) return PartResult::Absent;
    int hour = Value(at++), minute = 0, second = 0;
    // A number alone is an hour: "14" gives 14:00:00, unless strictQuery() holds, when it fails.
    if (Kind(at) == DateTokenKind::End) {
      if (RunTimeHooks.strictQuery()) return PartResult::Fail;
    } else if (IsTimeSeparator(at) && Kind(at + 1) == DateTokenKind::Number) {
      int32_t separator = Value(at);
      minute = Value(at + 1);
      at += 2;
      // Seconds need the same separator as the minutes; with another one the time ends after the
      // minutes and *next stays on that separator.
      if (Kind(at) == DateTokenKind::Separator && Value(at) == separator &&
          Kind(at + 1) == DateTokenKind::Number) {
        second = Value(at + 1);
        at += 2;
      }
    } else if (!IsDayHalf(at)) {
      return PartResult::Absent;
    }
    if (IsDayHalf(at)) {
      if (hour >= 13) return PartResult::Fail;
      bool pm = Kind(at++) == DateTokenKind::PmWord;
      // 12 counts as 0 before pm adds 12: "12 am" gives 0, "12 pm" 12 and "1 pm" 13.
      if (hour == 12) hour = 0;
      if (pm) hour += 12;
    }
    if (hour > 23 || minute > 59 || second > 59) return PartResult::Fail;  // MakeCheckedTime
    *time = MakeTimeSerial(hour, minute, second);
    *next = at;
    return PartResult::Read;
  }

private:
  bool HasMonthName() const {
    for (const DateToken& token : tokens_) {
      if (token.kind == DateTokenKind::MonthName) return true;
    }
    return false;
  }

  bool IsDayHalf(size_t at) const {
    return Kind(at) == DateTokenKind::AmWord || Kind(at) == DateTokenKind::PmWord;
  }

  bool IsNumericDateSeparator(int32_t value) const {
    return value == '/' || value == '-' || value == ' ' ||
           value == SeparatorOf(IntlDateSeparator());
  }

  // "month sep number [sep year]" or "number sep month [sep number]".
  PartResult ReadNamedDate(int* year, int* month, int* day, size_t* next) const {
    bool further = FurtherNumberAt(3);
    *next = further ? 5 : 3;
    if (Kind(0) == DateTokenKind::MonthName && Kind(1) == DateTokenKind::Separator &&
        Kind(2) == DateTokenKind::Number) {
      *month = Value(0);
      *day = Value(2);
      *year = further ? Value(4) : CurrentYear();
      return PartResult::Read;
    }
    if (Kind(0) == DateTokenKind::Number && Kind(1) == DateTokenKind::Separator &&
        Kind(2) == DateTokenKind::MonthName) {
      *month = Value(2);
      // A leading number above 31 cannot be a day, so it is the year: "1995 March 4" is 4 March
      // 1995, and "1995 March" is the 1st.
      if (Value(0) > 31) {
        *year = Value(0);
        *day = further ? Value(4) : 1;
        return PartResult::Read;
      }
      *day = Value(0);
      // In year-month-day order the last number is taken as the year only below 32: "5 March 20"
      // reads as 1920, "5 March 95" fails.
      if (further && order_ == kDateOrderYearMonthDay && Value(4) >= 32)
        return PartResult::Fail;
      *year = further ? Value(4) : CurrentYear();
      return PartResult::Read;
    }
    return PartResult::Absent;
  }

  // "number sep number [sep number]" in the reader's order, unless the
  // numbers force another; an unknown order reads month-day-year.
  PartResult ReadNumericDate(int* year, int* month, int* day, size_t* next) const {
    if (Kind(0) != DateTokenKind::Number || Kind(1) != DateTokenKind::Separator ||
        !IsNumericDateSeparator(Value(1)) || Kind(2) != DateTokenKind::Number)
      return PartResult::Absent;
    bool third = FurtherNumberAt(3);
    *next = third ? 5 : 3;
    int first = Value(0), second = Value(2);
    int last = third ? Value(4) : second;
    DateOrder order = order_;
    // In year-month-day order both "95/3/4" and "3/4/95" give 4 March 1995, since 95 cannot be a
    // day. Day and month are not swapped to rescue a date: "13/5/95" in month-day-year order gives
    // month 13, which ReadDate refuses.
    if (first > 31)
      order = kDateOrderYearMonthDay;
    else if (order == kDateOrderYearMonthDay && last > 31)
      order = kDateOrderMonthDayYear;
    if (order == kDateOrderYearMonthDay) {
      *year = first;
      *month = second;
      *day = third ? Value(4) : 1;
    } else {
      *month = order == kDateOrderDayMonthYear ? second : first;
      *day = order == kDateOrderDayMonthYear ? first : second;
      *year = third ? Value(4) : CurrentYear();
    }
    return PartResult::Read;
  }

  // Held by reference, so the caller's vector must outlive the reader.
  const std::vector<DateToken>& tokens_;
  DateOrder order_;
  int timeSeparator_;
};

std::string_view TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool ParseDateTimeText(std::string_view text, DateParseMode mode, double* serial) {
  return ParseDateTimeText(text, mode, IntlDateOrder(), serial);
}

bool ParseDateTimeText(std::string_view text, DateParseMode mode, DateOrder order,
                       double* serial) {
  std::string prepared = PrepareDateText(text);
  std::string_view trimmed = TrimBlanks(prepared);
  std::vector<DateToken> tokens;
  if (trimmed.empty() || !TokenizeDateText(trimmed, &tokens)) return false;
  DateTimeReader reader(tokens, order);

  int32_t date = 0;
  size_t afterDate = 0;
  PartResult dateFound = reader.ReadDate(&date, &afterDate);
  if (dateFound == PartResult::Fail) return false;
  bool dateUsedAll = dateFound == PartResult::Read && reader.Kind(afterDate) == DateTokenKind::End;

  // The time after the date (past one separator), else from the start.
  double time = 0;
  size_t afterTime = 0;
  PartResult timeFound = PartResult::Absent;
  if (dateFound == PartResult::Read && !dateUsedAll) {
    size_t start = reader.Kind(afterDate) == DateTokenKind::Separator ? afterDate + 1 : afterDate;
    timeFound = reader.ReadTime(start, &time, &afterTime);
  } else if (dateFound == PartResult::Absent) {
    timeFound = reader.ReadTime(0, &time, &afterTime);
  }
  if (timeFound == PartResult::Fail) return false;
  bool timeUsedAll = timeFound == PartResult::Read && reader.Kind(afterTime) == DateTokenKind::End;

  switch (mode) {
    case kParseTime:
      if (dateUsedAll) {
        *serial = 0;
        return true;
      }
      // Reached when the tokens after the date are no time. If "-" is the time separator, "10-30
      // PM" first reads as 30 October in month-day-year order; PM alone is no time, and reading
      // again from token 0 gives 22:30.
      if (timeFound == PartResult::Absent && dateFound == PartResult::Read) {
        timeFound = reader.ReadTime(0, &time, &afterTime);
        timeUsedAll = timeFound == PartResult::Read && reader.Kind(afterTime) == DateTokenKind::End;
      }
      *serial = time;
      return timeUsedAll;
    // A date followed by a time is refused in this mode, since dateUsedAll needs the date to reach
    // the End token.
    case kParseDate:
      *serial = date;
      return dateUsedAll;
    case kParseDateTime:
      if (timeUsedAll) {
        *serial = CombineDateAndTime(date, time);
        return true;
      }
      *serial = date;
      return dateUsedAll;
  }
  return false;
}
