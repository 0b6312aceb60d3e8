/*
 * Checks the conversion between calendar dates and serial numbers, where the whole part counts
 * days from 30 December 1899 and the fraction is the time of day. Known pairs anchor the scale,
 * and a full round trip covers the values between them. The remaining tests cover validity,
 * rolling of months and days, reading of time parts, week days and the joining of a date with a
 * time, with attention to negative serials.
 */
#include <gtest/gtest.h>

#include "numtext_env.h"
#include "values/bidate.h"

namespace {

class SerialDateTest : public NumTextTest {};

// The rolling test uses only the date members and leaves serial at 0, since it computes the
// expected serial with DateToSerial.
struct DateCase {
  int day, month, year;
  int32_t serial;
};

TEST_F(SerialDateTest, KnownSerials) {
  const DateCase cases[] = {
      {30, 12, 1899, 0},  {31, 12, 1899, 1},        {1, 1, 1900, 2},   {1, 3, 1900, 61},
      {1, 1, 2000, 36526}, {29, 2, 2000, 36585},    {31, 12, 9999, kSerialMax},
      {1, 1, 100, kSerialMin}, {29, 12, 1899, -1},  {1, 1, 1800, -36522},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.day << "/" << c.month << "/" << c.year);
    EXPECT_EQ(DateToSerial(c.day, c.month, c.year), c.serial);
    CalendarDate date = SerialToDate(c.serial);
    EXPECT_EQ(date.day, c.day);
    EXPECT_EQ(date.month, c.month);
    EXPECT_EQ(date.year, c.year);
  }
}

// Every serial of the supported range maps to a valid date and back.
TEST_F(SerialDateTest, RoundTripOverTheWholeRange) {
  // ASSERT inside the loop stops at the first bad serial instead of reporting millions of them.
  for (int32_t serial = kSerialMin; serial <= kSerialMax; ++serial) {
    CalendarDate date = SerialToDate(serial);
    ASSERT_TRUE(IsValidDate(date.year, date.month, date.day)) << serial;
    ASSERT_EQ(DateToSerial(date.day, date.month, date.year), serial);
  }
}

TEST_F(SerialDateTest, TimeFractionDoesNotMoveTheDay) {
  CalendarDate afternoon = SerialToDate(36526.75);
  EXPECT_EQ(afternoon.day, 1);
  EXPECT_EQ(afternoon.year, 2000);
  // The whole part is cut towards zero: -1.5 is day -1 with fraction 0.5. Rounding down would give
  // day -2, which is 28 December.
  CalendarDate before = SerialToDate(-1.5);  // 29 December 1899, noon
  EXPECT_EQ(before.day, 29);
  EXPECT_EQ(before.month, 12);
  EXPECT_EQ(before.year, 1899);
}

TEST_F(SerialDateTest, ValidDates) {
  struct Case {
    int year, month, day;
    bool valid;
  } cases[] = {
      {2000, 2, 29, true},  {2004, 2, 29, true},  {1900, 2, 29, false}, {2001, 2, 29, false},
      {2000, 2, 30, false}, {2000, 4, 30, true},  {2000, 4, 31, false}, {2000, 5, 31, true},
      {2000, 12, 31, true}, {2000, 13, 1, false}, {2000, 0, 1, false},  {2000, 1, 0, false},
      {99, 12, 31, false},  {100, 1, 1, true},    {9999, 12, 31, true}, {10000, 1, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidDate(c.year, c.month, c.day), c.valid)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

// Month 0 is December of the year before, and day 0 is the last day of the month before. So month
// 3, day -1 of 2000 goes back from 1 March past 29 February to the 28th. Years 0 and 99 are read
// as 1900 and 1999.
TEST_F(SerialDateTest, DateSerialRollsMonthsAndDays) {
  struct Case {
    int year, month, day;
    DateCase expected;
  } cases[] = {
      {2000, 13, 1, {1, 1, 2001, 0}},   {2000, 0, 1, {1, 12, 1999, 0}},
      {2000, -1, 1, {1, 11, 1999, 0}},  {2000, -12, 1, {1, 12, 1998, 0}},
      {2000, 24, 1, {1, 12, 2001, 0}},  {2000, 2, 30, {1, 3, 2000, 0}},
      {2000, 2, 29, {29, 2, 2000, 0}},  {2001, 2, 29, {1, 3, 2001, 0}},
      {2000, 1, 0, {31, 12, 1999, 0}},  {2000, 3, -1, {28, 2, 2000, 0}},
      {2000, 1, 31, {31, 1, 2000, 0}},  {2000, 4, 31, {1, 5, 2000, 0}},
      {2000, 1, 366, {31, 12, 2000, 0}}, {99, 1, 1, {1, 1, 1999, 0}},
      {0, 1, 1, {1, 1, 1900, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << ", " << c.month << ", " << c.day);
    EXPECT_EQ(MakeDateSerial(c.year, c.month, c.day),
              DateToSerial(c.expected.day, c.expected.month, c.expected.year));
  }
}

// The range applies after rolling as well: month 13 of 9999 falls in year 10000, and month 0 of
// 100 falls in year 99, which is refused and not read as 1999.
TEST_F(SerialDateTest, DateSerialRefusesYearsOutOfRange) {
  struct Case {
    int year, month, day;
  } cases[] = {{-1, 1, 1}, {10000, 1, 1}, {9999, 13, 1}, {100, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedError([&] { MakeDateSerial(c.year, c.month, c.day); }), 5)
        << c.year << ", " << c.month;
  }
}

// For 0.999995 the day has 86399.568 seconds; adding half a second passes 86400, so the result is
// held at 23:59:59.
TEST_F(SerialDateTest, TimeOfDayParts) {
  struct Case {
    double serial;
    int hour, minute, second;
  } cases[] = {
      {0.5, 12, 0, 0},
      {MakeTimeSerial(13, 5, 9), 13, 5, 9},
      {36526 + MakeTimeSerial(23, 59, 59), 23, 59, 59},
      {0.999995, 23, 59, 59},  // half a second is added, but not past the day's end
      {0.4999999, 12, 0, 0},   // half a second is added before truncating
      {0.999988, 23, 59, 59},
      {-1.75, 18, 0, 0},     // the fraction counts forward in magnitude
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    EXPECT_EQ(SerialHour(c.serial), c.hour);
    EXPECT_EQ(SerialMinute(c.serial), c.minute);
    EXPECT_EQ(SerialSecond(c.serial), c.second);
  }
  EXPECT_DOUBLE_EQ(MakeTimeSerial(25, 0, 0), 25.0 / 24);  // unchecked
}

// Sunday is 1 and Saturday is 7. The whole serial modulo 7 gives the day, with 0 standing for 7:
// 36527 leaves 1, and -1 wraps round to 6.
TEST_F(SerialDateTest, WeekDays) {
  struct Case {
    double serial;
    int weekDay;
  } cases[] = {{36526, 7}, {36527.9, 1}, {0, 7}, {-1, 6}, {kSerialMin, 6}, {kSerialMax, 6}};
  for (const Case& c : cases) EXPECT_EQ(SerialWeekDay(c.serial), c.weekDay) << c.serial;
}

TEST_F(SerialDateTest, CombiningDateAndTime) {
  EXPECT_DOUBLE_EQ(CombineDateAndTime(36526, 0.25), 36526.25);
  // Before day 0 the time is subtracted, because the fraction counts in magnitude. Adding it would
  // give -1.75, which lies on the following day.
  EXPECT_DOUBLE_EQ(CombineDateAndTime(-2, 0.25), -2.25);
}

}  // namespace
