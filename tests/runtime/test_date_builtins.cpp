/*
 * Checks the date and time routines against serial numbers, in which whole days count from 30
 * December 1899 and the fraction is the time of day. Routines that read or set the clock run
 * against a fixed source, so the expected values are constants. The Date and Time statements
 * change what the clock reports, and later calls in the same test see that change until
 * ClockSetSource is called again. Temporary Strings passed to a routine are its to free; those it
 * returns are freed by the test.
 */
#include <gtest/gtest.h>

#include <string>

#include "builtins_fixture.h"
#include "runtime/biclock_builtins.h"
#include "runtime/bidate_builtins.h"
#include "values/bidate.h"
#include "values/biparsedatetime.h"
#include "values/bistringvalue.h"

namespace {

using DateBuiltInTest = BuiltInTest;

// 08:30:45 is 30645 seconds, divided by the 86400 of a day.
const double kFixedTime = (8 * 3600 + 30 * 60 + 45) / 86400.0;
const int32_t kFixedDate = 44362;  // 15 June 2021

// Takes day, month, year, the reverse of the order in which DateSerial takes its parts.
double SerialOf(int day, int month, int year) {
  return DateToSerial(day, month, year);
}

// The parts a, b and c are year, month and day. Months and days out of range carry over: month 13
// of 2000 is January 2001, day 0 is the last day of the month before, and 30 February 2000 is 1
// March. Year 99 means 1999. The limit applies after the carry, so month 13 of 9999 raises 5.
TEST_F(DateBuiltInTest, DateSerialAndTimeSerial) {
  struct Case {
    int16_t a, b, c;
    Outcome dateSerial;
  } cases[] = {
      {2000, 13, 1, Gives(Dt(SerialOf(1, 1, 2001)))},
      {2000, 0, 1, Gives(Dt(SerialOf(1, 12, 1999)))},
      {2000, 2, 30, Gives(Dt(SerialOf(1, 3, 2000)))},
      {99, 1, 1, Gives(Dt(SerialOf(1, 1, 1999)))},
      {2000, 1, 0, Gives(Dt(SerialOf(31, 12, 1999)))},
      {-1, 1, 1, Raises(5)},
      {10000, 1, 1, Raises(5)},
      {9999, 13, 1, Raises(5)},
  };
  for (const Case& c : cases) {
    ExpectOutcome(c.dateSerial, [&](VARIANT* r) { ZbiBuiltIn_DateSerial(r, c.a, c.b, c.c); },
                  "DateSerial " + std::to_string(c.a) + "," + std::to_string(c.b) + "," +
                      std::to_string(c.c));
  }
  // TimeSerial does not wrap at a day: 25 hours give 25/24, more than one day, and minus a minute
  // gives a negative serial.
  ExpectOutcome(Gives(Dt(0.5)), [](VARIANT* r) { ZbiBuiltIn_TimeSerial(r, 12, 0, 0); }, "noon");
  ExpectOutcome(Gives(Dt(25 / 24.0)), [](VARIANT* r) { ZbiBuiltIn_TimeSerial(r, 25, 0, 0); },
                "25 hours, unchecked");
  ExpectOutcome(Gives(Dt(-60 / 86400.0)), [](VARIANT* r) { ZbiBuiltIn_TimeSerial(r, 0, -1, 0); },
                "minus a minute");
}

// The seven parts of one value, or the error each of them raises.
TEST_F(DateBuiltInTest, PartsOfADate) {
  using Part = VARIANT* (*)(VARIANT*, VARIANT);
  // The order must match names and the values of each case, since one index runs through all
  // three.
  const Part parts[] = {ZbiBuiltIn_Day,  ZbiBuiltIn_Month,  ZbiBuiltIn_Year,  ZbiBuiltIn_WeekDay,
                        ZbiBuiltIn_Hour, ZbiBuiltIn_Minute, ZbiBuiltIn_Second};
  const char* names[] = {"Day", "Month", "Year", "WeekDay", "Hour", "Minute", "Second"};
  // Weekdays count from Sunday as 1, so Saturday 1 January 2000 is 7. In -1.25 the fraction still
  // counts forwards: the day is 29 December and the time 06:00. 0.999988 of a day is about
  // 86398.96 seconds and rounds to 23:59:59; 0.999995 would round to 86400 but stays at 23:59:59.
  // Bad values raise 13 from all seven routines, even where the part asked for is only the hour.
  struct Case {
    Sample value;
    int values[7];  // day, month, year, weekday, hour, minute, second
    int32_t error;
    bool null;
  } cases[] = {
      {Dt(36526.5), {1, 1, 2000, 7, 12, 0, 0}, 0, false},
      {Str(u"1/2/2000 10:30:15"), {2, 1, 2000, 1, 10, 30, 15}, 0, false},
      {Str(u"36526"), {1, 1, 2000, 7, 0, 0, 0}, 0, false},  // numeric text counts days
      {I2(0), {30, 12, 1899, 7, 0, 0, 0}, 0, false},
      {Empty(), {30, 12, 1899, 7, 0, 0, 0}, 0, false},
      {Dt(-1.25), {29, 12, 1899, 6, 6, 0, 0}, 0, false},
      {Dt(0.999995), {30, 12, 1899, 7, 23, 59, 59}, 0, false},  // never rounded past the day
      {Dt(0.999988), {30, 12, 1899, 7, 23, 59, 59}, 0, false},
      {Cy(365260000), {1, 1, 2000, 7, 0, 0, 0}, 0, false},
      {Null(), {}, 0, true},
      {Str(u"abc"), {}, 13, false},
      {Err(1), {}, 13, false},
      {R8(3e6), {}, 13, false},  // beyond 31 December 9999
  };
  for (const Case& c : cases) {
    for (int p = 0; p < 7; ++p) {
      Outcome expected = c.error ? Raises(c.error)
                         : c.null ? Gives(Null())
                                  : Gives(I2(static_cast<int16_t>(c.values[p])));
      ExpectOutcome(expected, [&](VARIANT* r) { parts[p](r, Make(c.value)); },
                    std::string(names[p]) + " of " + Describe(c.value));
    }
  }
}

TEST_F(DateBuiltInTest, ClockBuiltIns) {
  ExpectOutcome(Gives(Dt(kFixedDate + kFixedTime)), [](VARIANT* r) { ZbiBuiltIn_Now(r); }, "Now");
  ExpectOutcome(Gives(Dt(kFixedDate)), [](VARIANT* r) { ZbiBuiltIn_Date(r); }, "Date");
  ExpectOutcome(Gives(Dt(kFixedTime)), [](VARIANT* r) { ZbiBuiltIn_Time(r); }, "Time");
  // The clock's instant has a quarter of a second, which Timer keeps and Time drops.
  ExpectOutcome(Gives(R8(30645.25)), [](VARIANT* r) { ZbiBuiltIn_Timer(r); }, "Timer");
  BiString date = ZbiBuiltIn_Date_(), time = ZbiBuiltIn_Time_();
  EXPECT_EQ(TextOf(date), "06-15-2021");
  EXPECT_EQ(TextOf(time), "08:30:45");
  // The flag survives the combined test only if both lengths carry it.
  EXPECT_TRUE(date.length & time.length & BiStringTemporary);
  FreeTemporaryString(date.text, date.length);
  FreeTemporaryString(time.text, time.length);
}

TEST_F(DateBuiltInTest, NowIsNullBeyondTheSupportedYears) {
  // The source counts microseconds since 1970, hence the factor of 1000000 on the seconds.
  ClockSetSource([]() -> int64_t { return 253402300800LL * 1000000; });  // 1 January 10000
  ExpectOutcome(Gives(Null()), [](VARIANT* r) { ZbiBuiltIn_Now(r); }, "Now");
}

// The Date and Time statements with a Variant, then the clock's date and
// time of day.
TEST_F(DateBuiltInTest, DateAndTimeStatements) {
  // DateStmt uses only the day of its value and TimeStmt only the fraction, so the other half of
  // the clock stays as it was. A plain number such as I2(5) is refused with 13, although the part
  // routines accept one. After an error both halves must be unchanged.
  struct Case {
    void (*statement)(VARIANT);
    Sample value;
    int32_t error;
    double date, time;
  } cases[] = {
      {ZbiBuiltIn_DateStmt, Str(u"1/2/2000"), 0, SerialOf(2, 1, 2000), kFixedTime},
      {ZbiBuiltIn_DateStmt, Dt(SerialOf(3, 4, 2010) + 0.5), 0, SerialOf(3, 4, 2010), kFixedTime},
      {ZbiBuiltIn_DateStmt, Str(u"abc"), 13, kFixedDate, kFixedTime},
      {ZbiBuiltIn_DateStmt, I2(5), 13, kFixedDate, kFixedTime},
      {ZbiBuiltIn_DateStmt, Null(), 13, kFixedDate, kFixedTime},
      {ZbiBuiltIn_TimeStmt, Str(u"10:30 PM"), 0, kFixedDate, 22.5 / 24},
      {ZbiBuiltIn_TimeStmt, Dt(SerialOf(3, 4, 2010) + 0.25), 0, kFixedDate, 0.25},
      {ZbiBuiltIn_TimeStmt, Str(u"25:00"), 13, kFixedDate, kFixedTime},
      {ZbiBuiltIn_TimeStmt, Empty(), 13, kFixedDate, kFixedTime},
  };
  for (const Case& c : cases) {
    // Starts each case from the fixed instant, as the case before may have moved the clock.
    ClockSetSource([] { return kFixedInstant; });
    EXPECT_EQ(RaisedBy([&] { c.statement(Make(c.value)); }), c.error) << Describe(c.value);
    ExpectOutcome(Gives(Dt(c.date)), [](VARIANT* r) { ZbiBuiltIn_Date(r); },
                  "date after " + Describe(c.value));
    ExpectOutcome(Gives(Dt(c.time)), [](VARIANT* r) { ZbiBuiltIn_Time(r); },
                  "time after " + Describe(c.value));
  }
}

TEST_F(DateBuiltInTest, DollarStatementsFreeTheirText) {
  // Text that cannot be used raises 5 here, not the 13 of the Variant statements. Each bad text
  // follows a good one, so the checks after the loop also show that a failure leaves the earlier
  // setting alone.
  struct Case {
    void (*statement)(BiString);
    const char* text;
    int32_t error;
  } cases[] = {
      {ZbiBuiltIn_DateStmt_, "01-02-2000", 0},
      {ZbiBuiltIn_DateStmt_, "13-01-2000", 5},
      {ZbiBuiltIn_TimeStmt_, "10:11:12", 0},
      {ZbiBuiltIn_TimeStmt_, "25", 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedBy([&] { c.statement(TemporaryStringOf(c.text)); }), c.error) << c.text;
  }
  ExpectOutcome(Gives(Dt(SerialOf(2, 1, 2000))), [](VARIANT* r) { ZbiBuiltIn_Date(r); }, "Date");
  ExpectOutcome(Gives(Dt((10 * 3600 + 11 * 60 + 12) / 86400.0)),
                [](VARIANT* r) { ZbiBuiltIn_Time(r); }, "Time");
}

TEST_F(DateBuiltInTest, ParseDateTimeFreesItsTextAndHonoursQuiet) {
  // With quiet set, a failure gives Empty instead of error 5, as the two "abc" rows show. The mode
  // matters too: "10:30" has no date, so it fails under kParseDate.
  struct Case {
    const char* text;
    DateParseMode mode;
    bool quiet;
    Outcome outcome;
  } cases[] = {
      {"1/2/2000", kParseDateTime, false, Gives(Dt(SerialOf(2, 1, 2000)))},
      {"1/2/99 10:00", kParseDateTime, true, Gives(Dt(SerialOf(2, 1, 1999) + 10 / 24.0))},
      {"10:30 PM", kParseTime, false, Gives(Dt(22.5 / 24))},
      {"10:30", kParseDate, true, Gives(Empty())},
      {"abc", kParseDateTime, true, Gives(Empty())},
      {"abc", kParseDateTime, false, Raises(5)},
  };
  for (const Case& c : cases) {
    ExpectOutcome(c.outcome,
                  [&](VARIANT* r) { *r = ParseDateTime(TemporaryStringOf(c.text), c.mode, c.quiet); },
                  c.text);
  }
}

}  // namespace
