/*
 * Checks reading and setting the engine's clock on top of the fixed source that NumTextTest
 * installs. Setting the date or time shifts what later reads return, while the source itself stays
 * the same, so successive settings in a test build on one another. ExpectNow compares whole
 * seconds only; milliseconds are checked through ReadNow.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "numtext_env.h"
#include "values/biclock.h"

namespace {

class ClockTest : public NumTextTest {};

// Holds the full year and a month from 1 to 12, unlike std::tm; ReadNow fills it by position, so
// the member order matters.
struct LocalTime {
  int year, month, day, hour, minute, second;
};

LocalTime ReadNow(int* milliseconds = nullptr) {
  std::tm now{};
  ReadLocalTime(&now, milliseconds);
  return {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec};
}

void ExpectNow(const LocalTime& expected) {
  LocalTime now = ReadNow();
  EXPECT_EQ(now.year, expected.year);
  EXPECT_EQ(now.month, expected.month);
  EXPECT_EQ(now.day, expected.day);
  EXPECT_EQ(now.hour, expected.hour);
  EXPECT_EQ(now.minute, expected.minute);
  EXPECT_EQ(now.second, expected.second);
}

TEST_F(ClockTest, ReadsTheSourceInLocalTime) {
  // Starts at a value no clock gives, so a read that leaves it unwritten fails the check.
  int milliseconds = -1;
  ReadNow(&milliseconds);
  EXPECT_EQ(milliseconds, 250);
  ExpectNow({2021, 6, 15, 8, 30, 45});  // summer time: UTC + 2
  EXPECT_DOUBLE_EQ(SecondsSinceMidnight(), 8 * 3600 + 30 * 60 + 45.25);
}

TEST_F(ClockTest, SettingTheDateKeepsTheTimeOfDay) {
  // The arguments are day, month, year, and 0 means success.
  ASSERT_EQ(SetSystemDate(2, 1, 2000), 0);
  int milliseconds = -1;
  ReadNow(&milliseconds);
  EXPECT_EQ(milliseconds, 250);
  ExpectNow({2000, 1, 2, 8, 30, 45});  // winter time now, same wall clock
  ASSERT_EQ(SetSystemDate(29, 2, 2400), 0);
  ExpectNow({2400, 2, 29, 8, 30, 45});
  ASSERT_EQ(SetSystemDate(1, 1, 100), 0);
  ExpectNow({100, 1, 1, 8, 30, 45});
}

TEST_F(ClockTest, SettingTheTimeKeepsTheDateAndClearsMilliseconds) {
  ASSERT_EQ(SetSystemTimeOfDay(23, 59, 7), 0);
  int milliseconds = -1;
  ReadNow(&milliseconds);
  EXPECT_EQ(milliseconds, 0);
  ExpectNow({2021, 6, 15, 23, 59, 7});
  EXPECT_DOUBLE_EQ(SecondsSinceMidnight(), 23 * 3600 + 59 * 60 + 7);
}

TEST_F(ClockTest, RefusesInvalidValuesAndKeepsTheClock) {
  EXPECT_EQ(SetSystemDate(30, 2, 2000), 1);
  EXPECT_EQ(SetSystemDate(1, 13, 2000), 1);
  EXPECT_EQ(SetSystemDate(1, 1, 10000), 1);
  EXPECT_EQ(SetSystemTimeOfDay(24, 0, 0), 1);
  EXPECT_EQ(SetSystemTimeOfDay(0, 60, 0), 1);
  EXPECT_EQ(SetSystemTimeOfDay(0, 0, -1), 1);
  // Six refused calls must leave no partial change behind.
  ExpectNow({2021, 6, 15, 8, 30, 45});
}

// The offset lives in the process; a new source starts without one.
TEST_F(ClockTest, NewSourceClearsTheOffset) {
  ASSERT_EQ(SetSystemDate(2, 1, 2000), 0);
  ClockSetSource([] { return int64_t{1623738645} * 1000000; });
  ExpectNow({2021, 6, 15, 8, 30, 45});
}

}  // namespace
