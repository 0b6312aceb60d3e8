/*
 * Checks date arithmetic by interval word: adding intervals, counting them between two dates and
 * reading one part of a date. ReadDateInterval turns the word into an interval, which is then
 * passed to DateAddSerial, DateDiffSerials or DatePartOfSerial together with serials built by On.
 * RaisedError wraps the calls that may fail, where 5 marks an unknown word or a date out of range
 * and 6 a count that does not fit.
 */
#include <gtest/gtest.h>

#include <string>

#include "numtext_env.h"
#include "values/bidate.h"
#include "values/bidatecalc.h"

namespace {

class DateCalcTest : public NumTextTest {};

// Joins through CombineDateAndTime instead of a plain sum, so that times on days before 30
// December 1899 are encoded correctly.
double On(int day, int month, int year, double time = 0) {
  return CombineDateAndTime(DateToSerial(day, month, year), time);
}

const double kSixThirty = 6.5 / 24;  // 06:30:00

TEST_F(DateCalcTest, IntervalWordsAreExact) {
  // The order matters: the position of a word is the expected numeric value of its interval. Case,
  // blanks and doubled letters are not forgiven.
  const char* words[] = {"yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(static_cast<int>(ReadDateInterval(words[i])), i) << words[i];
  for (const char* word : {"D", "YYYY", "yy", "", "dd", " d", "M"})
    EXPECT_EQ(RaisedError([&] { ReadDateInterval(word); }), 5) << "'" << word << "'";
}

// Months and quarters cut the day to the end of the target month, so 31 January plus one month is
// 29 February 2000. A year does not: 29 February 2000 plus one year rolls to 1 March 2001. The
// words y, d and w all add days. One day added to 29 December 1899 06:30 must cross zero, from
// about -1.271 to 0.271, which a plain sum would miss.
TEST_F(DateCalcTest, DateAdd) {
  struct Case {
    const char* interval;
    int32_t n;
    double from;
    double to;  // 0 with error
    int32_t error;
  } cases[] = {
      {"m", 1, On(31, 1, 2000), On(29, 2, 2000), 0},
      {"m", 1, On(31, 1, 2001), On(28, 2, 2001), 0},
      {"m", -13, On(15, 1, 2000), On(15, 12, 1998), 0},
      {"m", 12, On(15, 1, 2000), On(15, 1, 2001), 0},
      {"m", -1, On(31, 3, 2000, kSixThirty), On(29, 2, 2000, kSixThirty), 0},
      {"q", 1, On(30, 11, 1999), On(29, 2, 2000), 0},
      {"q", -4, On(30, 6, 2000), On(30, 6, 1999), 0},
      {"yyyy", 1, On(29, 2, 2000), On(1, 3, 2001), 0},
      {"yyyy", -1900, On(1, 1, 2000, 0.5), On(1, 1, 100, 0.5), 0},  // a time before 1899 still counts forward
      {"w", 1, On(1, 1, 2000), On(2, 1, 2000), 0},
      {"d", 1, On(31, 12, 1999, kSixThirty), On(1, 1, 2000, kSixThirty), 0},
      {"y", -366, On(1, 3, 2000), On(1, 3, 1999), 0},
      {"ww", 2, On(25, 12, 1999), On(8, 1, 2000), 0},
      {"d", 1, On(29, 12, 1899, kSixThirty), On(30, 12, 1899, kSixThirty), 0},
      {"h", 25, On(1, 1, 2000), On(2, 1, 2000, 1.0 / 24), 0},
      {"h", 1, On(29, 12, 1899, kSixThirty), On(29, 12, 1899, 7.5 / 24), 0},
      {"h", 18, On(29, 12, 1899, kSixThirty), On(30, 12, 1899, 0.5 / 24), 0},
      {"n", -1, On(1, 1, 2000), On(31, 12, 1999, 1 - 1.0 / 1440), 0},
      {"s", 90, On(1, 1, 2000), On(1, 1, 2000, 90.0 / 86400), 0},
      // Results outside the years 100 to 9999
      {"yyyy", 1, On(31, 12, 9999), 0, 5},
      {"yyyy", -1901, On(1, 1, 2000), 0, 5},
      {"m", 1, On(1, 12, 9999), 0, 5},
      {"m", 2147483647, On(1, 1, 2000), 0, 5},
      {"d", -1, On(1, 1, 100), 0, 5},
      {"d", 2147483647, On(1, 1, 2000), 0, 5},
      {"ww", -2147483647 - 1, On(1, 1, 2000), 0, 5},
      {"s", 1, On(31, 12, 9999, 1 - 1.0 / 86400), 0, 5},
      {"h", -1, On(1, 1, 100), 0, 5},
  };
  for (const Case& c : cases) {
    std::string label = std::string(c.interval) + " " + std::to_string(c.n) + " from " + std::to_string(c.from);
    double result = 0;
    EXPECT_EQ(RaisedError([&] { result = DateAddSerial(ReadDateInterval(c.interval), c.n, c.from); }),
              c.error)
        << label;
    if (c.error == 0) {
      // The tolerance is in days, about 0.09 milliseconds, enough for fractions such as 1/24 that
      // have no exact binary form.
      EXPECT_NEAR(result, c.to, 1e-9) << label;
    }
  }
}

// Years, quarters and months count boundaries crossed, so 31 December to 1 January is one year.
// The word w counts full spans of seven days, while ww counts Sundays passed. Times are rounded to
// whole seconds first: 43199.7 seconds become 43200, which is 12 hours. Over the whole range
// 3615899 days are 86781576 hours, which fits a Long, but over five billion minutes, which does
// not and raises 6. Only yyyy gives a result that is not a Long.
TEST_F(DateCalcTest, DateDiff) {
  struct Case {
    const char* interval;
    double from, to;
    int32_t value;
    bool isLong;
    int32_t error;
  } cases[] = {
      {"yyyy", On(31, 12, 1999), On(1, 1, 2000), 1, false, 0},
      {"yyyy", On(1, 1, 2000), On(31, 12, 1999), -1, false, 0},
      {"q", On(31, 12, 1999), On(1, 1, 2000), 1, true, 0},
      {"q", On(1, 1, 2000), On(31, 3, 2000), 0, true, 0},
      {"m", On(31, 1, 2000), On(1, 3, 2000), 2, true, 0},
      {"y", On(31, 12, 1999, 0.9), On(1, 1, 2000), 1, true, 0},
      {"d", On(1, 1, 2000), On(10, 1, 2000, 0.9), 9, true, 0},
      {"d", On(1, 1, 100), On(31, 12, 9999), 3615899, true, 0},
      {"w", On(1, 1, 2000), On(2, 1, 2000), 0, true, 0},   // Saturday to Sunday
      {"ww", On(1, 1, 2000), On(2, 1, 2000), 1, true, 0},  // one Sunday passed
      {"ww", On(2, 1, 2000), On(8, 1, 2000), 0, true, 0},
      {"w", On(1, 1, 2000), On(15, 1, 2000), 2, true, 0},
      {"w", On(1, 1, 100), On(31, 12, 9999), 516557, true, 0},  // beyond an Integer
      {"ww", On(31, 12, 9999), On(1, 1, 100), -516557, true, 0},
      {"h", On(1, 1, 2000, 1 - 1.0 / 86400), On(2, 1, 2000), 1, true, 0},
      {"h", On(1, 1, 2000), On(1, 1, 2000, 1 - 1.0 / 86400), 23, true, 0},
      {"n", On(1, 1, 2000), On(1, 1, 2000, 1.5 / 24), 90, true, 0},
      {"s", On(1, 1, 2000), On(2, 1, 2000), 86400, true, 0},
      {"s", On(1, 1, 2000), On(1, 1, 2000, 0.6 / 86400), 1, true, 0},
      {"h", On(1, 1, 2000), On(1, 1, 2000, 43199.7 / 86400), 12, true, 0},
      {"s", On(29, 12, 1899, kSixThirty), On(30, 12, 1899), 63000, true, 0},
      {"h", On(1, 1, 100), On(31, 12, 9999), 86781576, true, 0},
      {"n", On(1, 1, 100), On(31, 12, 9999), 0, true, 6},  // beyond a Long
      {"s", On(31, 12, 9999), On(1, 1, 100), 0, true, 6},
  };
  for (const Case& c : cases) {
    std::string label = std::string(c.interval) + " " + std::to_string(c.from) + " to " + std::to_string(c.to);
    DateDifference result{};
    EXPECT_EQ(RaisedError([&] { result = DateDiffSerials(ReadDateInterval(c.interval), c.from, c.to); }),
              c.error)
        << label;
    // After an error result still holds its zeros, so there is nothing to compare.
    if (c.error != 0) continue;
    EXPECT_EQ(result.value, c.value) << label;
    EXPECT_EQ(result.isLong, c.isLong) << label;
  }
}

// Week 1 is the week holding 1 January, and weeks begin on Sunday. In 2000 that day is a Saturday,
// so week 2 starts on 2 January and 31 December, again a Sunday, opens week 54. In 2006 the year
// starts on a Sunday and week 1 runs to the 7th. Rounding carries across parts: 59.95 seconds read
// as second 0, and 59.6 seconds already belong to minute 1.
TEST_F(DateCalcTest, DatePart) {
  const double moment = On(1, 1, 2000, (18 * 3600 + 30 * 60 + 15) / 86400.0);  // a Saturday
  struct Case {
    const char* interval;
    double serial;
    int32_t value;
  } cases[] = {
      {"yyyy", moment, 2000}, {"q", moment, 1}, {"m", moment, 1}, {"y", moment, 1},
      {"d", moment, 1},       {"w", moment, 7}, {"ww", moment, 1}, {"h", moment, 18},
      {"n", moment, 30},      {"s", moment, 15},
      {"ww", On(2, 1, 2000), 2},
      {"ww", On(31, 12, 2000), 54},
      {"ww", On(1, 1, 2006), 1},  // a Sunday
      {"ww", On(7, 1, 2006), 1},
      {"ww", On(8, 1, 2006), 2},
      {"y", On(31, 12, 2000), 366},
      {"q", On(1, 10, 2000), 4},
      {"w", On(29, 12, 1899), 6},
      {"h", On(29, 12, 1899, kSixThirty), 6},
      {"n", On(29, 12, 1899, kSixThirty), 30},
      // Rounded as Hour, Minute and Second read the time, never past the
      // day's last second.
      {"h", 0.99999999, 23},
      {"s", 0.99999999, 59},
      {"s", (59.95) / 86400.0, 0},
      {"s", (59.0) / 86400.0, 59},
      {"h", On(1, 1, 2000, 43199.7 / 86400.0), 12},
      {"n", On(1, 1, 2000, 43199.7 / 86400.0), 0},
      {"s", On(1, 1, 2000, 43199.7 / 86400.0), 0},
      {"n", 59.6 / 86400.0, 1},
      {"s", 10.4 / 86400.0, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DatePartOfSerial(ReadDateInterval(c.interval), c.serial), c.value)
        << c.interval << " of " << c.serial;
  }
}

}  // namespace
