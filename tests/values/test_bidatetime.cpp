/*
 * Checks the conversions between a clock and its serial and text forms, and the statements that
 * set that clock. A serial carries the day in its whole part and the time of day in its fraction.
 * The fixture's clock starts at a fixed moment, so a test can predict what it reads, and
 * ResetClock returns to that moment between table rows. Free-form setters raise 13 on bad text,
 * while the Date$ and Time$ setters raise 5.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "numtext_env.h"
#include "values/biclock.h"
#include "values/bidate.h"
#include "values/bidatetime.h"

namespace {

class ClockBuiltInTest : public NumTextTest {};

// 08:30:45 is 30645 seconds, and 30645 / 86400 = 0.3546875 of a day.
const double kFixedTime = (8 * 3600 + 30 * 60 + 45) / 86400.0;
const int32_t kFixedDate = 44362;  // 15 June 2021

TEST_F(ClockBuiltInTest, ReadTheClock) {
  double now = 0;
  ASSERT_TRUE(NowSerial(&now));
  EXPECT_DOUBLE_EQ(now, kFixedDate + kFixedTime);
  EXPECT_EQ(TodaySerial(), kFixedDate);
  EXPECT_DOUBLE_EQ(TimeOfDaySerial(), kFixedTime);
  EXPECT_EQ(DateDollarText(), "06-15-2021");
  EXPECT_EQ(TimeDollarText(), "08:30:45");
}

TEST_F(ClockBuiltInTest, LocalTimeToSerial) {
  std::tm time{};
  time.tm_year = 2000 - 1900;
  time.tm_mday = 1;
  time.tm_hour = 18;
  double serial = 0;
  ASSERT_TRUE(LocalTimeToSerial(time, &serial));
  EXPECT_DOUBLE_EQ(serial, 36526.75);
  // Before day zero the time still adds to the magnitude: 1 January 1800 is -36522, and 18:00
  // makes it -36522.75, not -36521.25.
  time.tm_year = 1800 - 1900;
  ASSERT_TRUE(LocalTimeToSerial(time, &serial));
  EXPECT_DOUBLE_EQ(serial, -36522.75);
  time.tm_year = 10000 - 1900;
  EXPECT_FALSE(LocalTimeToSerial(time, &serial));
}

TEST_F(ClockBuiltInTest, DateAndTimeStatements) {
  SetDateFromText("January 2, 2000 10:00");
  EXPECT_EQ(DateDollarText(), "01-02-2000");
  EXPECT_EQ(TimeDollarText(), "08:30:45");  // the date only
  SetTimeFromText("10:30 PM");
  EXPECT_EQ(TimeDollarText(), "22:30:00");
  EXPECT_EQ(DateDollarText(), "01-02-2000");
  EXPECT_EQ(RaisedError([] { SetDateFromText("abc"); }), 13);
  EXPECT_EQ(RaisedError([] { SetTimeFromText("25:00"); }), 13);
  // The refused "25:00" must leave the earlier time in place.
  EXPECT_EQ(TimeDollarText(), "22:30:00");
}

TEST_F(ClockBuiltInTest, DateDollarStatement) {
  // A two-digit 99 reads as 1999, a one-digit year is refused, and both separators in a date must
  // be the same.
  struct Case {
    const char* text;
    const char* date;  // Date$ afterwards, or nullptr when error 5 is raised
  } cases[] = {
      {"01-02-2000", "01-02-2000"}, {"1/2/99", "01-02-1999"},   {"12-31-9999", "12-31-9999"},
      {"2/29/2000", "02-29-2000"},  {"13-01-2000", nullptr},   {"2/30/2000", nullptr},
      {"1/2/9", nullptr},           {"1-2/2000", nullptr},     {"01-02-2000x", nullptr},
      {"01.02.2000", nullptr},      {"01-02-10000", nullptr},  {"a1-02-2000", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Without the reset, a refused row would show the date set by the row before it.
    ResetClock();
    EXPECT_EQ(RaisedError([&] { SetDateFromDollarText(c.text); }), c.date ? 0 : 5);
    EXPECT_EQ(DateDollarText(), c.date ? c.date : "06-15-2021");
  }
}

// The locale's separators count unless Option Compatibility Strict is on.
TEST_F(ClockBuiltInTest, DollarStatementsWithLocaleSeparators) {
  UseProfile({{"sShortDate", "dd.MM.yyyy"}, {"sTime", "."}});
  SetDateFromDollarText("01.02.2000");
  EXPECT_EQ(DateDollarText(), "01-02-2000");
  // Unlike a date, a time may mix the locale's separator with the colon.
  SetTimeFromDollarText("10.11:12");
  EXPECT_EQ(TimeDollarText(), "10:11:12");
  SetStrict(true);
  EXPECT_EQ(RaisedError([] { SetDateFromDollarText("03.04.2000"); }), 5);
  EXPECT_EQ(RaisedError([] { SetTimeFromDollarText("9.00"); }), 5);
  SetDateFromDollarText("03-04-2000");
  EXPECT_EQ(DateDollarText(), "03-04-2000");
}

TEST_F(ClockBuiltInTest, TimeDollarStatement) {
  // Missing minutes and seconds count as zero, but a separator with nothing after it is refused.
  struct Case {
    const char* text;
    const char* time;  // Time$ afterwards, or nullptr when error 5 is raised
  } cases[] = {
      {"10", "10:00:00"}, {"10:11", "10:11:00"}, {"10:11:12", "10:11:12"}, {"0:0:0", "00:00:00"},
      {"23:59:59", "23:59:59"}, {"24", nullptr}, {"10:60", nullptr},     {"10:1x", nullptr},
      {"", nullptr},      {"10:", nullptr},      {"1:2:3:4", nullptr},   {" 10", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetClock();
    EXPECT_EQ(RaisedError([&] { SetTimeFromDollarText(c.text); }), c.time ? 0 : 5);
    EXPECT_EQ(TimeDollarText(), c.time ? c.time : "08:30:45");
  }
}

}  // namespace
