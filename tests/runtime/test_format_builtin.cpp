#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/bierrmsg.h"
#include "foundation/zuerror.h"
#include "platform/codepage.h"
#include "runtime/biformat_builtin.h"
#include "tests/values/numtext_env.h"
#include "tests/values/variant_samples.h"
#include "values/bidate.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

namespace {

class FormatBuiltInTest : public NumTextTest {};

const char kStrPicture[] = "\x7f";

std::string TextOf(BiString s) {
  std::string text(s.text, s.length & BiStringLengthMask);
  FreeTemporaryString(s.text, s.length);
  return text;
}

// Format of a Variant (passed by its address, as the compiler passes it);
// the Variant stays the caller's.
std::string FormatOf(const Sample& value, const std::string& picture) {
  ScopedVariant variant;
  variant.value = Make(value);
  return TextOf(ZbiBuiltIn_Format_(1, &variant.value, TemporaryStringOf(picture)));
}

const double k20000102 = 36527;
const double k130509 = (13 * 3600 + 5 * 60 + 9) / 86400.0;

// Every example the format rules give, with the text under the default
// settings and under a profile with a decimal comma and a thousands point.
struct FormatCase {
  Sample value;
  const char* picture;
  const char* point;
  const char* comma;
};

const FormatCase kExamples[] = {
    // Str$
    {I2(5), kStrPicture, " 5", " 5"},
    {I2(-5), kStrPicture, "-5", "-5"},
    {Empty(), kStrPicture, " 0", " 0"},
    {R8(1.50), kStrPicture, " 1.5", " 1,5"},
    {Str(u"12"), kStrPicture, " 12", " 12"},
    // Sections: "c" is a date token, so Format(0, "a;b;c") is the time of serial 0.
    {I2(0), "a;b;c", "12:00:00 AM", "12:00:00 AM"},
    {I2(0), "up;lo;zero", "zero", "zero"},
    {I2(1), "up;lo;zero", "up", "up"},
    {I2(-1), "a;b", "b", "b"},
    {I2(-1), "up;lo", "lo", "lo"},
    {I2(-1), "a;;c", "-a", "-a"},  // section 2 empty: section 1 with the minus sign
    {I2(-1), "up;;zero", "-up", "-up"},
    {I2(0), "0.0;;", "0.0", "0,0"},  // section 3 empty: section 1
    {Null(), "x;y;z;N", "N", "N"},
    {Null(), "up;lo;zero;X", "X", "X"},
    {Null(), "x", "", ""},
    {Empty(), "0;;;E", "E", "E"},
    {R8(-2.5), ";x", "x", "x"},
    {R8(2.5), ";x", "2.5", "2,5"},  // an empty section: the general form
    {I2(5), "0;a\\;b", "5", "5"},   // an escaped semicolon does not split
    {I2(-5), "0;a\\;b", "a;b", "a;b"},
    // Named formats
    {I2(1), "Yes/No", "Yes", "Yes"},
    {I2(0), "On/Off", "Off", "Off"},
    {R8(0.5), "True/False", "True", "True"},
    {R8(1234.5), "Currency", "$1,234.50", "$1.234,50"},
    {I2(-2), "Currency", "($2.00)", "($2,00)"},
    {R8(1234.567), "Fixed", "1234.57", "1234,57"},
    {R8(1234.567), "standard", "1,234.57", "1.234,57"},
    {R8(0.256), "Percent", "25.6%", "25,6%"},
    {R8(1234.5), "Scientific", "1.23E+03", "1,23E+03"},
    {R8(1234.5), "General Number", "1234.5", "1234,5"},
    {Dt(k20000102 + k130509), "General Date", "01/02/00 1:05:09 PM", "01/02/00 1:05:09 PM"},
    {Dt(k20000102), "Long Date", "January 02, 2000", "January 02, 2000"},
    {Dt(k20000102), "Medium Date", "Jan/02/00", "Jan/02/00"},
    {Dt(k20000102), "Short Date", "01/02/2000", "01/02/2000"},
    {Dt(k130509), "Long Time", "1:05:09 PM", "1:05:09 PM"},
    {Dt(k130509), "Medium Time", "01:05 PM", "01:05 PM"},
    {Dt(k130509), "Short Time", "13:05", "13:05"},
    // Values that are text
    {Str(u"abc"), "0.00", "abc", "abc"},
    {Str(u"12"), "0.00", "12.00", "12,00"},
    {Str(u"1/2/2000"), "dd mmm yyyy", "02 Jan 2000", "02 Jan 2000"},
    {I2(5), "@@@", "5", "5"},
    {R8(2.5), "@", "2.5", "2,5"},
    // A Date Variant without a picture
    {Dt(k20000102 + k130509), "", "01/02/2000 1:05:09 PM", "01/02/2000 1:05:09 PM"},
    {Dt(k20000102 + k130509), kStrPicture, "01/02/2000 1:05:09 PM", "01/02/2000 1:05:09 PM"},
    {Dt(kSerialMax + 1.5), kStrPicture, " 2958466.5", " 2958466,5"},
    // Number pictures
    {R8(1234567.891), "#,#.##", "1,234,567.89", "1.234.567,89"},
    {R8(0.5), "#.##", ".5", ",5"},
    {R8(0.5), "0.00", "0.50", "0,50"},
    {I4(12345), "0", "12345", "12345"},
    {I2(5), "000", "005", "005"},
    {I2(5), "0,000", "0,005", "0.005"},
    {I4(1234567), "#,,", "1", "1"},
    {R8(0.256), "0%", "26%", "26%"},
    {R8(1234.5), "0.00E+00", "1.23E+03", "1,23E+03"},
    {R8(1234.5), "0.00E-00", "1.23E03", "1,23E03"},
    {R8(0.0123), "0.00E+00", "1.23E-02", "1,23E-02"},
    {R8(9.999), "0.00E+00", "1.00E+01", "1,00E+01"},
    {I2(0), "0.00E+00", "0.00E+00", "0,00E+00"},
    {I2(-5), "0;(0)", "(5)", "(5)"},
    {I2(-5), "0", "-5", "-5"},
    {R8(-0.5), "0.0", "-0.5", "-0,5"},
    {R8(2.5), "0", "3", "3"},
    {I2(5), "0\\\"", "5\"", "5\""},
    {I2(5), "0\\%", "5%", "5%"},
    {I2(5), "\"#\"0", "#5", "#5"},
    {R8(1e20), "0", "1E+20", "1E+20"},  // a text with an exponent and no separator
    {R4(1e20f), "0", "1E+20", "1E+20"},  // a Single's text by the same rule
    {R4(1e7f), "#,0", "1E+07", "1E+07"},
    {R4(1.5e20f), "0", "150000000000000000000", "150000000000000000000"},
    {R8(1e15), "#,0", "1E+15", "1E+15"},
    {R8(1e14), "0", "100000000000000", "100000000000000"},
    {R8(1.5e20), "#,0", "150,000,000,000,000,000,000", "150.000.000.000.000.000.000"},
    {R4(0.1f), "0.000", "0.100", "0,100"},
    {Cy(12345678), "#,0.00", "1,234.57", "1.234,57"},
    {Cy(-5), "0.0000", "-0.0005", "-0,0005"},
    {Cy(12345678), "0%", "123457%", "123457%"},
    // Rounded once, from the digits the value's text shows
    {R4(1234567.0f), "0", "1234567", "1234567"},
    {R8(999999999999999.0), "0", "999999999999999", "999999999999999"},
    {R8(12345678901234.5), "0.0", "12345678901234.5", "12345678901234,5"},
    {R8(0.125), "0.00", "0.13", "0,13"},
    {R8(2.675), "0.00", "2.68", "2,68"},
    {R8(1.0 / 3), "0.00000000000000000", "0.33333333333333300", "0,33333333333333300"},
    {R4(0.7f), "0.000000000", "0.700000000", "0,700000000"},
    {R8(99.96), "0.0", "100.0", "100,0"},
    // The sign shows only beside a digit other than 0
    {R8(-0.0001), "#.##", ".", ","},
    {R8(-0.001), "0.00", "0.00", "0,00"},
    {R8(-0.4), "0", "0", "0"},
    {R4(-0.004f), "0.0%", "-0.4%", "-0,4%"},
    {Cy(-1), "0.00", "0.00", "0,00"},
    // Date and time pictures
    {Dt(86399.7 / 86400), "yyyy-mm-dd hh:nn:ss", "1899-12-30 23:59:59", "1899-12-30 23:59:59"},
    {Dt(k20000102), "dddd, mmmm d, yyyy", "Sunday, January 2, 2000", "Sunday, January 2, 2000"},
    {Dt(k20000102), "ddd mmm yy", "Sun Jan 00", "Sun Jan 00"},
    {Dt(k130509), "h:nn:ss AM/PM", "1:05:09 PM", "1:05:09 PM"},
    {Dt(k130509), "hh:mm", "13:05", "13:05"},
    {Dt(k130509), "h a/p", "1 p", "1 p"},
    {Dt(k130509), "h AMPM", "1 PM", "1 PM"},
    {Dt(k130509), "H:NN am/pm", "1:NN pm", "1:NN pm"},  // n is a token in lower case only
    {Dt(0), "h:n:s", "00:00:00", "00:00:00"},
    {Dt(k20000102), "q w ww y", "1 1 1 2", "1 1 1 2"},
    {Dt(k20000102), "yyy", "002", "002"},
    {Dt(k20000102 + 0.5), "dd.mm.yyyy hh.nn", "02.01.2000 12.00", "02.01.2000 12.00"},
    {Dt(k20000102), "d/m 0#", "2/1 0#", "2/1 0#"},  // after a date token "#" and "0" are literal
    {Dt(k20000102), "g e aaa E", "g e aaa E", "g e aaa E"},  // era and day-name tokens: double-byte pages only
    // Pictures for text
    {Str(u"abc"), "@@@@@", "  abc", "  abc"},
    {Str(u"abc"), "!@@@@@", "abc  ", "abc  "},
    {Str(u"abcdef"), "@@@", "abcdef", "abcdef"},
    {Str(u"abc"), "&&&&&", "abc", "abc"},
    {Str(u"abc"), "(@@@@)", "( abc)", "( abc)"},
    {Str(u"ab"), "<", "ab", "ab"},
    {Str(u"ab"), ">@@", "AB", "AB"},
    {Str(u"Ab"), "<>", "Ab", "Ab"},
    {Str(u"AbC"), "<", "abc", "abc"},
    {Str(u""), "@;empty", "empty", "empty"},
    {Str(u"x"), "@;empty", "x", "x"},
    {Str(u"abc"), "", "abc", "abc"},
    {Str(u"abc"), "   ", "abc", "abc"},
    {Str(u"\u00e4\u00f6\u00fc"), "@-@-@", "\u00e4-\u00f6-\u00fc", "\u00e4-\u00f6-\u00fc"},
};

TEST_F(FormatBuiltInTest, ExamplesUnderBothSeparatorProfiles) {
  const struct {
    const char* name;
    IntlEntries entries;
    bool comma;
  } profiles[] = {
      {"defaults", {}, false},
      {"decimal comma", {{"sDecimal", ","}, {"sThousand", "."}}, true},
  };
  for (const auto& profile : profiles) {
    SCOPED_TRACE(profile.name);
    UseProfile(profile.entries);
    for (const FormatCase& c : kExamples) {
      EXPECT_EQ(FormatOf(c.value, c.picture), profile.comma ? c.comma : c.point)
          << Describe(c.value) << " with '" << c.picture << "'";
    }
  }
}

TEST_F(FormatBuiltInTest, TypedValuesArePassedByAddress) {
  int16_t integer = -7;
  int32_t whole = 123456;
  float single = 2.5f;
  double real = 0.125;
  int64_t currency = 15000;
  EXPECT_EQ(TextOf(ZbiBuiltIn_Format_(4, &integer, TemporaryStringOf("0.0"))), "-7.0");
  EXPECT_EQ(TextOf(ZbiBuiltIn_Format_(6, &whole, TemporaryStringOf("#,0"))), "123,456");
  EXPECT_EQ(TextOf(ZbiBuiltIn_Format_(7, &single, TemporaryStringOf(kStrPicture))), " 2.5");
  EXPECT_EQ(TextOf(ZbiBuiltIn_Format_(8, &real, TemporaryStringOf("0.00"))), "0.13");
  EXPECT_EQ(TextOf(ZbiBuiltIn_Format_(9, &currency, TemporaryStringOf("0.00"))), "1.50");
}

TEST_F(FormatBuiltInTest, ShortDatePictureWidensTheYearOutsideThe1900s) {
  UseProfile({{"sShortDate", "M/d/yy"}});
  EXPECT_EQ(FormatOf(Dt(18415), "ddddd"), "6/1/50");
  EXPECT_EQ(FormatOf(Dt(54940), "ddddd"), "6/1/2050");
  EXPECT_EQ(FormatOf(Dt(54940), "Medium Date"), "Jun/1/50");  // widened in "ddddd" only
}

TEST_F(FormatBuiltInTest, LocaleClockAndSeparators) {
  UseProfile({{"iTime", "1"}, {"iTLZero", "1"}, {"sTime", "."}, {"sShortDate", "dd-MM-yyyy"}});
  EXPECT_EQ(FormatOf(Dt(36527 + (9 * 3600 + 5 * 60) / 86400.0), "c"), "02-01-2000 09.05.00");
  EXPECT_EQ(FormatOf(Dt(36527), "d/m/yy h:nn"), "2-1-00 00.00");
  EXPECT_EQ(FormatOf(Dt(0.25), "ttttt"), "06.00.00");
}

// Month and day names cut to three characters, not three bytes.
const char* LocalNames(int32_t number) {
  if (number == -1001) return "J\u00e4nner";
  if (number == -1013) return "So\u00f1tag";
  return MessageText(number);
}

TEST_F(FormatBuiltInTest, ShortNamesAreThreeCharacters) {
  SetRunTimeHooks(LocalNames, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(FormatOf(Dt(k20000102), "ddd mmm|dddd mmmm"), "So\u00f1 J\u00e4n|So\u00f1tag J\u00e4nner");
}

// A picture is kept compiled between calls: each later value, of another
// shape too, and each later setting or word must still show.
TEST_F(FormatBuiltInTest, AKeptPictureFollowsEachValueAndSetting) {
  SetRunTimeHooks(MessageText, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  UseProfile({{"sShortDate", "M/d/yy"}});
  const double k19500601 = 18415, k20500601 = 54940;
  const struct {
    double serial;
    const char* picture;
    const char* text;
  } uses[] = {
      {k20000102, "yyyy-mm-dd dddd", "2000-01-02 Sunday"},
      {k20000102 + 40, "yyyy-mm-dd dddd", "2000-02-11 Friday"},
      {k19500601, "ddddd", "6/1/50"},
      {k20500601, "ddddd", "6/1/2050"},
      {k19500601, "ddddd", "6/1/50"},
      {k20000102 + k130509, "c", "1/2/00 1:05:09 PM"},
      {k130509, "c", "1:05:09 PM"},
      {k20000102, "c", "1/2/00"},
      {k20000102 + 0.5, "c", "1/2/00 12:00:00 PM"},
      {k20000102, "", "1/2/2000"},
      {k20000102 + k130509, "", "1/2/2000 1:05:09 PM"},
      {k20000102 + 0.5, "", "1/2/2000 12:00:00 PM"},
  };
  for (const auto& use : uses) {
    EXPECT_EQ(FormatOf(Dt(use.serial), use.picture), use.text) << use.serial << " with '" << use.picture << "'";
  }
  EXPECT_EQ(RaisedError([] { FormatOf(R8(1e300), "yyyy-mm-dd dddd"); }), 5);
  EXPECT_EQ(FormatOf(R8(k20000102), "yyyy-mm-dd dddd"), "2000-01-02 Sunday");

  UseProfile({{"sShortDate", "dd.MM.yyyy"}, {"iTime", "1"}});
  EXPECT_EQ(FormatOf(Dt(k20000102 + k130509), "c"), "02.01.2000 13:05:09");
  EXPECT_EQ(FormatOf(Dt(k19500601), "ddddd"), "01.06.1950");
  EXPECT_EQ(FormatOf(Dt(k20000102), "d/m"), "2.1");

  SetRunTimeHooks(LocalNames, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(FormatOf(Dt(k20000102), "yyyy-mm-dd dddd"), "2000-01-02 So\u00f1tag");
  EXPECT_EQ(FormatOf(Dt(k20000102), "mmmm"), "J\u00e4nner");
  SetRunTimeHooks(MessageText, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(FormatBuiltInTest, EraAndDayNameTokensInADoubleByteCodePage) {
  if (!CodePageSelect("zh_CN.GBK")) GTEST_SKIP() << "the GBK locale is needed (scripts/setup.sh)";
  const double k18500101 = DateToSerial(1, 1, 1850), k19000101 = 2;
  EXPECT_EQ(FormatOf(Dt(k20000102), "ggg e ee gg g aaa aaaa"), "HEISEI 12 12 HEI H Sun Sunday");
  EXPECT_EQ(FormatOf(Dt(k19000101), "GGGee"), "MEIJI33");
  EXPECT_EQ(FormatOf(Dt(k18500101), "[ggg e]"), "[ ]");  // before the first era
  EXPECT_EQ(FormatOf(R8(1234.5), "0.0e+0"), "1.2e+3");  // after a placeholder "e" is the exponent
  EXPECT_EQ(FormatOf(Str(u"x"), "g@@"), "x");             // "g" marks a date picture here
  EXPECT_EQ(RaisedError([] { FormatOf(I2(5), "0 g"); }), 5);
  ASSERT_TRUE(CodePageSelect("C.UTF-8"));
  EXPECT_EQ(FormatOf(Str(u"x"), "g@@"), "g x");  // and a literal in UTF-8
}

TEST_F(FormatBuiltInTest, Failures) {
  const struct {
    Sample value;
    const char* picture;
    int32_t error;
  } cases[] = {
      {I2(5), "0\"", 5},         // open quote
      {I2(5), "0E5", 5},         // exponent without its sign
      {I2(5), "0.0,0", 5},       // a comma after a fraction placeholder
      {I2(5), "0,%", 5},         // "%" after a scaling comma
      {I2(5), "0 d", 5},         // a date token in a numeric section
      {I2(5), "0 AM/PM", 5},     // an AM/PM form in a numeric section
      {Dt(1), "tttt", 5},        // only "ttttt" is a token
      {R4(3e38f), "0%", 6},      // "%" beyond the type
      {R8(1e300), "0%%%%%", 6},
      {R8(1e300), "yyyy", 5},    // date tokens outside the years 100 to 9999
      {R8(1e300), "y", 5},
      {R8(-1e300), "ww", 5},
      {R8(1e300), "c", 5},
      {R8(-1e300), "ddddd", 5},
      {R8(3000000), "yyyy-mm-dd", 5},
      {R8(-657436), "hh:nn AM/PM", 5},
      {Null(), kStrPicture, 94},
      {Str(u"abc"), kStrPicture, 13},
      {Err(5), "0", 13},
      {Err(5), "@", 13},
      {Bool(true), "0", 13},
      {Of(VT_DISPATCH), "0", 13},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RaisedError([&] { FormatOf(c.value, c.picture); }), c.error)
        << Describe(c.value) << " with '" << c.picture << "'";
  }
}

}  // namespace
