/*
 * Checks how numbers, Null and dates turn into text when no picture is given. Numeric tables run
 * one formatter per row in its plain form and its Str$ form, first with default settings and then
 * with a decimal comma. Date tests first check which picture a serial selects, then the text that
 * picture gives under several profiles. A serial outside the date range falls back to the number
 * form, so both halves meet there.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "numtext_env.h"
#include "values/bidate.h"
#include "values/biformat_date.h"
#include "values/biformat_general.h"

namespace {

class GeneralFormTest : public NumTextTest {};

// One value of each kind with its general form and its Str$ form.
struct GeneralCase {
  // Takes a plain function pointer, so a row's lambda cannot capture anything; the flag selects
  // the Str$ form.
  std::string (*format)(bool strForm);
  const char* plain;
  const char* str;
};

// The argument must name its flag s, because the call is pasted into a lambda whose parameter has
// that name.
#define GENERAL(call) [](bool s) { return call; }

// Str$ puts a blank where a minus would stand. Single shows up to 7 significant digits and Double
// up to 15, so 1500000 stays plain while 15000000 becomes 1.5E+7. An exponent loses its leading
// zero when the mantissa has a point. Currency is passed as a count of ten-thousandths: 15000 is
// 1.5 and 5 is 0.0005, which keeps the int64 limits exact.
const GeneralCase kPointCases[] = {
    {GENERAL(FormatGeneralEmpty(s)), "", " 0"},
    {GENERAL(FormatGeneralInteger(5, s)), "5", " 5"},
    {GENERAL(FormatGeneralInteger(-5, s)), "-5", "-5"},
    {GENERAL(FormatGeneralInteger(-32768, s)), "-32768", "-32768"},
    {GENERAL(FormatGeneralLong(2147483647, s)), "2147483647", " 2147483647"},
    {GENERAL(FormatGeneralLong(-2147483647 - 1, s)), "-2147483648", "-2147483648"},
    {GENERAL(FormatGeneralSingle(1.5f, s)), "1.5", " 1.5"},
    {GENERAL(FormatGeneralSingle(0.1f, s)), "0.1", " 0.1"},
    {GENERAL(FormatGeneralSingle(-2.0f / 3, s)), "-0.6666667", "-0.6666667"},
    {GENERAL(FormatGeneralSingle(1500000.0f, s)), "1500000", " 1500000"},
    {GENERAL(FormatGeneralSingle(15000000.0f, s)), "1.5E+7", " 1.5E+7"},
    {GENERAL(FormatGeneralSingle(1e7f * 10, s)), "1E+08", " 1E+08"},  // no point: as printed
    {GENERAL(FormatGeneralSingle(123456789.0f, s)), "1.234568E+8", " 1.234568E+8"},
    {GENERAL(FormatGeneralSingle(1.5e-7f, s)), "1.5E-7", " 1.5E-7"},
    {GENERAL(FormatGeneralDouble(1.50, s)), "1.5", " 1.5"},
    {GENERAL(FormatGeneralDouble(100, s)), "100", " 100"},
    {GENERAL(FormatGeneralDouble(1.0 / 3, s)), "0.333333333333333", " 0.333333333333333"},
    {GENERAL(FormatGeneralDouble(-0.5, s)), "-0.5", "-0.5"},
    {GENERAL(FormatGeneralDouble(-0.0, s)), "0", " 0"},  // a negative zero has no sign
    {GENERAL(FormatGeneralSingle(-0.0f, s)), "0", " 0"},
    {GENERAL(FormatGeneralDouble(1e20, s)), "1E+20", " 1E+20"},
    {GENERAL(FormatGeneralDouble(1.5e20, s)), "1.5E+20", " 1.5E+20"},
    {GENERAL(FormatGeneralDouble(-1.25e-5, s)), "-1.25E-5", "-1.25E-5"},
    {GENERAL(FormatGeneralDouble(1.7976931348623157e308, s)), "1.79769313486232E+308", " 1.79769313486232E+308"},
    {GENERAL(FormatGeneralDouble(36526.5, s)), "36526.5", " 36526.5"},  // a Date's general form
    {GENERAL(FormatGeneralCurrency(15000, s)), "1.5", " 1.5"},
    {GENERAL(FormatGeneralCurrency(20000, s)), "2", " 2"},
    {GENERAL(FormatGeneralCurrency(500, s)), "0.05", " 0.05"},
    {GENERAL(FormatGeneralCurrency(5, s)), "0.0005", " 0.0005"},
    {GENERAL(FormatGeneralCurrency(-37500, s)), "-3.75", "-3.75"},
    {GENERAL(FormatGeneralCurrency(-5, s)), "-0.0005", "-0.0005"},
    {GENERAL(FormatGeneralCurrency(std::numeric_limits<int64_t>::max(), s)), "922337203685477.5807", " 922337203685477.5807"},
    {GENERAL(FormatGeneralCurrency(std::numeric_limits<int64_t>::min(), s)), "-922337203685477.5808", "-922337203685477.5808"},
};

// The same values under a profile whose decimal separator is a comma: only
// Single and Double show it.
const GeneralCase kCommaCases[] = {
    {GENERAL(FormatGeneralSingle(1.5f, s)), "1,5", " 1,5"},
    {GENERAL(FormatGeneralSingle(123456789.0f, s)), "1,234568E+8", " 1,234568E+8"},
    {GENERAL(FormatGeneralDouble(-1.25e-5, s)), "-1,25E-5", "-1,25E-5"},
    {GENERAL(FormatGeneralDouble(1.0 / 3, s)), "0,333333333333333", " 0,333333333333333"},
    {GENERAL(FormatGeneralDouble(100, s)), "100", " 100"},
    {GENERAL(FormatGeneralCurrency(15000, s)), "1.5", " 1.5"},
    {GENERAL(FormatGeneralLong(-7, s)), "-7", "-7"},
};

// The range is half open, and each row is formatted twice so that one table covers both forms.
void ExpectGeneralForms(const GeneralCase* begin, const GeneralCase* end) {
  for (const GeneralCase* c = begin; c != end; ++c) {
    EXPECT_EQ(c->format(false), c->plain);
    EXPECT_EQ(c->format(true), c->str);
  }
}

TEST_F(GeneralFormTest, ValuesWithAndWithoutStrBlank) {
  ExpectGeneralForms(std::begin(kPointCases), std::end(kPointCases));
}

TEST_F(GeneralFormTest, DecimalCommaProfile) {
  UseProfile({{"sDecimal", ","}, {"sThousand", "."}});
  ExpectGeneralForms(std::begin(kCommaCases), std::end(kCommaCases));
}

TEST_F(GeneralFormTest, NullIsEmptyAndStrOfNullRaises) {
  EXPECT_EQ(FormatGeneralNull(false), "");
  // Null raises 94 in the Str$ form, where the plain form returns text.
  EXPECT_EQ(RaisedError([] { FormatGeneralNull(true); }), 94);
}

TEST_F(GeneralFormTest, LocalizeDecimalPoint) {
  EXPECT_EQ(LocalizeDecimalPoint("1.5"), "1.5");
  UseProfile({{"sDecimal", "\xC2\xB7"}});  // a two-byte separator
  // Just the first point is replaced. The literal is split because the hex escape would otherwise
  // take in the digit 5.
  EXPECT_EQ(LocalizeDecimalPoint("1.5.2"), "1\xC2\xB7" "5.2");
  EXPECT_EQ(LocalizeDecimalPoint("15"), "15");
}

// A whole serial gets a date picture, a zero day gets a time picture, and other serials in range
// get both. Serial 0 therefore shows as a time. The upper limit includes the last day's fraction:
// kSerialMax + 0.99998 is still a date, kSerialMax + 1 is not. NaN also ends up as a number.
TEST_F(GeneralFormTest, DefaultDatePicture) {
  struct Case {
    double serial;
    const char* twelveHour;
    const char* twentyFourHour;
  } cases[] = {
      {36526, "ddddd", "ddddd"},
      {36526.5, "ddddd ttttt AM/PM", "ddddd ttttt"},
      {-1.25, "ddddd ttttt AM/PM", "ddddd ttttt"},
      {0.5, "ttttt AM/PM", "ttttt"},
      {0, "ttttt AM/PM", "ttttt"},
      {kSerialMax + 0.99998, "ddddd ttttt AM/PM", "ddddd ttttt"},
      {kSerialMax + 1, "General Number", "General Number"},
      {kSerialMin - 0.99999, "General Number", "General Number"},
      {std::numeric_limits<double>::quiet_NaN(), "General Number", "General Number"},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultDatePicture(c.serial), c.twelveHour) << c.serial;
  // The first loop has already read the clock setting, so UseProfile has to make the new iTime
  // count in the same test.
  UseProfile({{"iTime", "1"}});
  for (const Case& c : cases) EXPECT_EQ(DefaultDatePicture(c.serial), c.twentyFourHour) << c.serial;
}

// Dates as text: the default picture with each profile.
struct DateTextCase {
  double serial;
  const char* text;
};

struct DateTextProfile {
  const char* name;
  // Profile keys with their values; an empty list leaves the default settings.
  IntlEntries entries;
  std::vector<DateTextCase> cases;
};

const double k20000101 = 36526, k19500601 = 18415, k20500601 = 54940;
// 13:05:09 is 47109 seconds of the day's 86400.
const double k130509 = (13 * 3600 + 5 * 60 + 9) / 86400.0;

TEST_F(GeneralFormTest, DatesInTheDefaultPicture) {
  // Rows pair a profile with the serials it affects. A yy year prints two digits for 1950 but four
  // for 2050. In -1.75 the day is one before 30 December 1899 and the fraction still runs forward,
  // giving 29 December at 18:00. iTLZero pads the hour, as in 01.05.09, and quotes and backslashes
  // let literal letters through. The decimal comma shows up just where an out-of-range serial
  // prints as a number.
  const DateTextProfile profiles[] = {
      {"defaults", {},
       {{k20000101, "01/01/2000"},   // a two-letter year run widens outside the 1900s
        {k19500601, "06/01/50"},
        {k20000101 + 0.5, "01/01/2000 12:00:00 PM"},
        {k130509, "1:05:09 PM"},
        {0, "12:00:00 AM"},
        {k20000101 + 0.25, "01/01/2000 6:00:00 AM"},
        {-1.75, "12/29/1899 6:00:00 PM"},
        {kSerialMax + 1, "2958466"}}},
      {"short date M/d/yy", {{"sShortDate", "M/d/yy"}},
       {{k19500601, "6/1/50"}, {k20500601, "6/1/2050"}}},
      {"day-month-year with a 24-hour clock", {{"sShortDate", "dd.MM.yyyy"}, {"iTime", "1"}},
       {{k20000101 + k130509, "01.01.2000 13:05:09"}, {0, "00:00:00"}, {0.25, "6:00:00"}}},
      {"hours with a leading zero", {{"iTLZero", "1"}, {"sTime", "."}},
       {{k130509, "01.05.09 PM"}, {0.25, "06.00.00 AM"}}},
      {"month names and quoted text", {{"sShortDate", "d-MMM-yyyy \"w\"\\k"}},
       {{k20000101, "1-Jan-2000 wk"}}},
      {"decimal comma", {{"sDecimal", ","}},
       {{k20000101 + 0.5, "01/01/2000 12:00:00 PM"}, {kSerialMax + 1.5, "2958466,5"}}},
  };
  for (const DateTextProfile& profile : profiles) {
    SCOPED_TRACE(profile.name);
    // Must come before the formatting calls, and has to replace the settings that the previous
    // profile left behind.
    UseProfile(profile.entries);
    for (const DateTextCase& c : profile.cases) EXPECT_EQ(FormatDateDefault(c.serial, false), c.text) << c.serial;
  }
}

// The Str$ blank belongs to the number form, so a serial that prints as a date gets none.
TEST_F(GeneralFormTest, StrOfADateOutOfRangeHasTheBlank) {
  EXPECT_EQ(FormatDateDefault(kSerialMax + 1, true), " 2958466");
  EXPECT_EQ(FormatDateDefault(k20000101, true), "01/01/2000");
}

TEST_F(GeneralFormTest, ShortDatePicturesThatDoNotCompileRaise) {
  // The first picture leaves a quote open. The other two contain ddddd, which itself stands for
  // the short date and so cannot be part of its definition.
  for (const char* picture : {"dd/MM/yy \"x", "ddddd", "d/dddddm"}) {
    UseProfile({{"sShortDate", picture}});
    EXPECT_EQ(RaisedError([] { FormatDateDefault(k20000101, false); }), 5) << picture;
  }
}

}  // namespace
