/*
 * Checks how text is read as a date, a time or both, depending on the parse mode, the short date
 * picture of the profile, the separators, Option Compatibility Strict and the code page. Parse
 * runs ParseDateTimeText and turns the serial back into fixed text, so an expectation is a
 * readable string. The table kCases is run against the six profiles in kOrders, and the single
 * tests after it change one setting of the environment at a time.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "numtext_env.h"
#include "platform/codepage.h"
#include "values/bidate.h"
#include "values/bidateparse.h"

namespace {

// The parse result as text: "YYYY-MM-DD", "hh:mm:ss" or both (mode 2 shows
// the time when there is one), or "fail".
std::string Parse(const std::string& text, DateParseMode mode) {
  double serial = 0;
  if (!ParseDateTimeText(text, mode, &serial)) return "fail";
  CalendarDate date = SerialToDate(serial);
  char day[16], time[16];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", date.year, date.month, date.day);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", SerialHour(serial), SerialMinute(serial),
                SerialSecond(serial));
  if (mode == kParseTime) return time;
  // A serial without a fraction prints as a date only, so midnight is not shown in this mode. A
  // text with only a time has day 0 and prints as 1899-12-30 with that time.
  if (mode == kParseDate || serial == static_cast<int32_t>(serial)) return day;
  return std::string(day) + " " + time;
}

struct OrderProfile {
  const char* shortDate;
  int column;           // index of the expectation for this order
  const char* decimal;  // sDecimal, which must change nothing here
};

// The same three orders appear with a decimal point and with a decimal comma. Both halves share
// the expectation columns, so any influence of sDecimal makes a case fail.
const OrderProfile kOrders[] = {
    {"M/d/yyyy", 0, "."},   {"dd.MM.yyyy", 1, "."}, {"yyyy-MM-dd", 2, "."},
    {"M/d/yyyy", 0, ","},   {"dd.MM.yyyy", 1, ","}, {"yyyy-MM-dd", 2, ","},
};

struct ParseCase {
  const char* text;
  DateParseMode mode;
  const char* expected[3];  // month-day-year, day-month-year, year-month-day
};

// A missing year comes from the fixed clock, so "3 feb" is in 2021, and a missing day is 1. With
// the year first, "5/6" becomes year 1905, month 6. Where that order cannot fit, as in
// "12/31/1999", month-day-year is used instead, whereas day-month-year fails on month 31. Dots
// separate dates only under the dd.MM.yyyy picture. Time mode accepts a text with a date and
// returns its time, 00:00:00 if there is none, but date mode refuses a text with a time.
const ParseCase kCases[] = {
    {"January 2, 2000", kParseDateTime, {"2000-01-02", "2000-01-02", "2000-01-02"}},
    {"Jan 2 2000", kParseDateTime, {"2000-01-02", "2000-01-02", "2000-01-02"}},
    {"2 jan 2000", kParseDateTime, {"2000-01-02", "2000-01-02", "fail"}},
    {"2000 Jan 2", kParseDateTime, {"2000-01-02", "2000-01-02", "2000-01-02"}},
    {"Janu 2", kParseDateTime, {"2021-01-02", "2021-01-02", "2021-01-02"}},
    {"3 feb", kParseDateTime, {"2021-02-03", "2021-02-03", "2021-02-03"}},
    {"2000 Feb", kParseDateTime, {"2000-02-01", "2000-02-01", "2000-02-01"}},
    {"Dec 31 99", kParseDate, {"1999-12-31", "1999-12-31", "1999-12-31"}},
    {"2nd Jan 2000", kParseDateTime, {"2000-01-02", "2000-01-02", "fail"}},
    {"February 30, 2000", kParseDateTime, {"fail", "fail", "fail"}},
    {"Jan 2 10:30", kParseDateTime, {"2021-01-02 10:30:00", "2021-01-02 10:30:00", "2021-01-02 10:30:00"}},
    {"Jan 2 2000 10", kParseDateTime, {"2000-01-02 10:00:00", "2000-01-02 10:00:00", "2000-01-02 10:00:00"}},
    {"1/2/2000", kParseDateTime, {"2000-01-02", "2000-02-01", "2000-01-02"}},
    {"1 2 2000", kParseDateTime, {"2000-01-02", "2000-02-01", "2000-01-02"}},
    {"1.2.2000", kParseDateTime, {"fail", "2000-02-01", "fail"}},
    {"2000-1-2", kParseDateTime, {"2000-01-02", "2000-01-02", "2000-01-02"}},
    {"2000-13-01", kParseDateTime, {"fail", "fail", "fail"}},
    {"5/6", kParseDateTime, {"2021-05-06", "2021-06-05", "1905-06-01"}},
    {"  Jan 2 2000  ", kParseDate, {"2000-01-02", "2000-01-02", "2000-01-02"}},
    {"1/2/99 10:00", kParseDateTime, {"1999-01-02 10:00:00", "1999-02-01 10:00:00", "1999-01-02 10:00:00"}},
    {"12/31/1999 11:59:59 PM", kParseDateTime, {"1999-12-31 23:59:59", "fail", "1999-12-31 23:59:59"}},
    {"1/2/1800 6:00", kParseDateTime, {"1800-01-02 06:00:00", "1800-02-01 06:00:00", "1800-01-02 06:00:00"}},
    {"1/2/2000 10:00", kParseDate, {"fail", "fail", "fail"}},
    {"1/2/2000", kParseTime, {"00:00:00", "00:00:00", "00:00:00"}},
    {"2000-01-02 10:30", kParseTime, {"10:30:00", "10:30:00", "10:30:00"}},
    {"January 2, 2000 10:30:15 AM", kParseTime, {"10:30:15", "10:30:15", "10:30:15"}},
    {"January 2, 2000 10:30:15 AM", kParseDateTime, {"2000-01-02 10:30:15", "2000-01-02 10:30:15", "2000-01-02 10:30:15"}},
    {"10:30 PM", kParseTime, {"22:30:00", "22:30:00", "22:30:00"}},
    {"10:30 PM", kParseDateTime, {"1899-12-30 22:30:00", "1899-12-30 22:30:00", "1899-12-30 22:30:00"}},
    {"10:30 p", kParseTime, {"22:30:00", "22:30:00", "22:30:00"}},
    {"10:30:15", kParseTime, {"10:30:15", "10:30:15", "10:30:15"}},
    {"0:0:0", kParseTime, {"00:00:00", "00:00:00", "00:00:00"}},
    {"12 AM", kParseTime, {"00:00:00", "00:00:00", "00:00:00"}},
    {"12 PM", kParseTime, {"12:00:00", "12:00:00", "12:00:00"}},
    {"1 a", kParseTime, {"01:00:00", "01:00:00", "01:00:00"}},
    {"10", kParseDateTime, {"1899-12-30 10:00:00", "1899-12-30 10:00:00", "1899-12-30 10:00:00"}},
    {"10:30", kParseDate, {"fail", "fail", "fail"}},
    {"13 PM", kParseTime, {"fail", "fail", "fail"}},
    {"25:00", kParseTime, {"fail", "fail", "fail"}},
    {"10:60", kParseTime, {"fail", "fail", "fail"}},
    {"10:30 Jan", kParseDateTime, {"fail", "fail", "fail"}},
    {"1/2/2000 PM", kParseDateTime, {"fail", "fail", "fail"}},
    {"abc", kParseDateTime, {"fail", "fail", "fail"}},
    {"xyz 2000", kParseDateTime, {"fail", "fail", "fail"}},
    {"Jan xyz 2000", kParseDateTime, {"fail", "fail", "fail"}},
    {"", kParseDateTime, {"fail", "fail", "fail"}},
    {"   ", kParseTime, {"fail", "fail", "fail"}},
    {"99999999999", kParseTime, {"fail", "fail", "fail"}},
};

class DateParseOrderTest : public NumTextTest, public testing::WithParamInterface<OrderProfile> {
protected:
  void SetUp() override {
    // The base must run first: it creates the directory that UseProfile writes into, and it ends
    // by resetting the profile, which would wipe entries set earlier.
    NumTextTest::SetUp();
    UseProfile({{"sShortDate", GetParam().shortDate}, {"sDecimal", GetParam().decimal}});
  }
};

TEST_P(DateParseOrderTest, Inputs) {
  for (const ParseCase& c : kCases) {
    // The column of the current profile selects the expectation: "1/2/2000" is 2 January in
    // columns 0 and 2 but 1 February in column 1.
    EXPECT_EQ(Parse(c.text, c.mode), c.expected[GetParam().column])
        << '"' << c.text << "\" in mode " << c.mode;
  }
}

INSTANTIATE_TEST_SUITE_P(ShortDateOrders, DateParseOrderTest, testing::ValuesIn(kOrders),
                         [](const testing::TestParamInfo<OrderProfile>& info) {
                           // Test names must be unique, and a column number occurs twice in
                           // kOrders, so the decimal comma adds a suffix: Order1 and
                           // Order1DecimalComma. The suffix is in letters because names may not
                           // hold punctuation.
                           return "Order" + std::to_string(info.param.column) +
                                  (*info.param.decimal == ',' ? "DecimalComma" : "");
                         });

class DateParseTest : public NumTextTest {};

// Numbers-only dates read month-day-year when the picture has no order.
TEST_F(DateParseTest, UnknownOrderReadsMonthDayYear) {
  UseProfile({{"sShortDate", "MMdd"}});
  EXPECT_EQ(Parse("1/2/2000", kParseDate), "2000-01-02");
  // A four-digit number in front is still taken as the year, and month and day follow it.
  EXPECT_EQ(Parse("2000/1/2", kParseDate), "2000-01-02");
}

TEST_F(DateParseTest, BareHourFailsUnderStrictCompatibility) {
  // The parser sees this through the StrictQuery hook. SetUp clears the flag again for the next
  // test.
  SetStrict(true);
  EXPECT_EQ(Parse("10", kParseTime), "fail");
  EXPECT_EQ(Parse("10 PM", kParseTime), "22:00:00");
}

TEST_F(DateParseTest, LocaleSeparators) {
  // The time separator becomes a dot, and the date separator is taken from the picture, here a
  // bar. After a month name the dot still joins hours and minutes.
  UseProfile({{"sTime", "."}, {"sShortDate", "yyyy|MM|dd"}});
  EXPECT_EQ(Parse("10.30", kParseTime), "10:30:00");
  EXPECT_EQ(Parse("10.30.15 PM", kParseTime), "22:30:15");
  EXPECT_EQ(Parse("10.30:15", kParseTime), "fail");  // the same separator twice
  EXPECT_EQ(Parse("2000|1|2", kParseDate), "2000-01-02");
  EXPECT_EQ(Parse("Jan 2 10.30", kParseDateTime), "2021-01-02 10:30:00");
}

TEST_F(DateParseTest, TokenLimit) {
  std::string text = "1";
  // Builds 201 numbers joined by 200 slashes, far more pieces than a date has; the parser must
  // refuse the text and not overrun.
  for (int i = 0; i < 200; ++i) text += "/1";
  EXPECT_EQ(Parse(text, kParseDateTime), "fail");
}

// In a double-byte code page the localized date words are read first (the
// default words are the romanized ones).
TEST_F(DateParseTest, DoubleByteDateWords) {
  // Replaces the UTF-8 page chosen in SetUp, which the next test's SetUp selects again. The locale
  // must be installed, or the test stops here.
  ASSERT_TRUE(CodePageSelect("zh_CN.GBK"));
  const std::string blank = "\xA1\xA1";  // the ideographic space in GBK
  // The letters H, S and M before the year name a Japanese era, whose year 1 is the year it began:
  // Heisei 12 is 1988 + 12 = 2000, Showa 64 is 1925 + 64 = 1989 and Meiji 45 is 1867 + 45 = 1912.
  // The day must lie within the era, so Showa 64 accepts 7 January, its last day, and refuses the
  // 8th.
  struct Case {
    std::string text;
    DateParseMode mode;
    const char* expected;
  } cases[] = {
      {"2000NENN1GATSU2NICHI", kParseDate, "2000-01-02"},
      {"2000 NENN" + blank + "12 GATSU 31NICHI", kParseDate, "2000-12-31"},
      {"H12NENN1GATSU2NICHI", kParseDate, "2000-01-02"},
      {"HEISEI12NENN1GATSU2NICHI", kParseDate, "2000-01-02"},
      {"S64NENN1GATSU7NICHI", kParseDate, "1989-01-07"},
      {"S64NENN1GATSU8NICHI", kParseDate, "fail"},  // Heisei by then
      {"M45NENN7GATSU29NICHI", kParseDate, "1912-07-29"},
      {"10JI30FUN15BYOU", kParseTime, "10:30:15"},
      {"2000NENN1GATSU2NICHI10JI30FUN15BYOU", kParseDateTime, "2000-01-02 10:30:15"},
      {"2000\xC4\xEA", kParseDate, "fail"},  // a double-byte character of no word
      {"Jan 2 2000", kParseDate, "2000-01-02"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text, c.mode), c.expected) << c.text;
}

// Outside a double-byte code page the words are just words.
TEST_F(DateParseTest, DateWordsNeedADoubleBytePage) {
  EXPECT_EQ(Parse("2000NENN1GATSU2NICHI", kParseDate), "fail");
  // A letter T may still join a date to a time here, although the words in the line above make
  // that text fail.
  EXPECT_EQ(Parse("2000-01-02T10:30", kParseDateTime), "2000-01-02 10:30:00");
}

}  // namespace
