/*
 * Checks the regional settings that the formatting and parsing code draws on. Values come from a
 * profile, fall back to defaults, and are kept once read, so UseProfile starts over while
 * RewriteProfile changes the stored entries beneath the kept values. The date separator and the
 * date order are not entries of their own but are worked out from the short date picture.
 */
#include <gtest/gtest.h>

#include <string>

#include "numtext_env.h"
#include "platform/codepage.h"
#include "values/bilocale.h"

namespace {

class LocaleSettingsTest : public NumTextTest {};

TEST_F(LocaleSettingsTest, DefaultsWithoutAProfile) {
  // The getters return C strings, so contents are compared rather than pointers.
  EXPECT_STREQ(IntlTimeSeparator(), ":");
  EXPECT_STREQ(IntlDateSeparator(), "/");
  EXPECT_STREQ(IntlThousandSeparator(), ",");
  EXPECT_STREQ(IntlDecimalSeparator(), ".");
  EXPECT_STREQ(IntlShortDate(), "mm/dd/yy");
  EXPECT_STREQ(IntlLongDate(), "mmmm dd, yyyy");
  EXPECT_EQ(IntlTime24(), 0);
  EXPECT_EQ(IntlHourLeadingZero(), 0);
  EXPECT_EQ(IntlDateOrder(), kDateOrderMonthDayYear);
}

TEST_F(LocaleSettingsTest, ShortDatePictureGivesSeparatorAndOrder) {
  // Letters match in either case. MMdd has no separator and no year, so it gives the default slash
  // and an unknown order. A year-first picture with the day before the month counts as
  // month-day-year.
  struct Case {
    const char* picture;
    const char* separator;
    DateOrder order;
  } cases[] = {
      {"dd.MM.yyyy", ".", kDateOrderDayMonthYear}, {"yyyy-MM-dd", "-", kDateOrderYearMonthDay},
      {"M/d/yy", "/", kDateOrderMonthDayYear},     {"MMdd", "/", kDateOrderUnknown},
      {"yy/dd/MM", "/", kDateOrderMonthDayYear},   {"DD MM YYYY", " ", kDateOrderDayMonthYear},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    UseProfile({{"sShortDate", c.picture}});
    EXPECT_STREQ(IntlDateSeparator(), c.separator);
    EXPECT_EQ(IntlDateOrder(), c.order);
    EXPECT_STREQ(IntlShortDate(), c.picture);
  }
}

TEST_F(LocaleSettingsTest, SettingsAreReadOnceAndKept) {
  UseProfile({{"sDecimal", ","}, {"sShortDate", "dd.MM.yyyy"}, {"iTime", "1"}});
  // These first reads are what fixes the values; without them the checks after RewriteProfile
  // would see the new entries.
  EXPECT_STREQ(IntlDecimalSeparator(), ",");
  EXPECT_EQ(IntlDateOrder(), kDateOrderDayMonthYear);
  EXPECT_EQ(IntlTime24(), 1);
  RewriteProfile({{"sDecimal", "."}, {"sShortDate", "yyyy-MM-dd"}, {"iTime", "0"}});
  EXPECT_STREQ(IntlDecimalSeparator(), ",");
  EXPECT_EQ(IntlDateOrder(), kDateOrderDayMonthYear);
  EXPECT_EQ(IntlTime24(), 1);
}

// An order that cannot be told is not kept: the next call reads again.
TEST_F(LocaleSettingsTest, UnknownDateOrderIsReadAgain) {
  UseProfile({{"sShortDate", "MMdd"}});
  EXPECT_EQ(IntlDateOrder(), kDateOrderUnknown);
  EXPECT_EQ(IntlDateOrder(), kDateOrderUnknown);
  // The new picture is seen because the two unknown results above were not kept.
  RewriteProfile({{"sShortDate", "dd/MM/yy"}});
  EXPECT_EQ(IntlDateOrder(), kDateOrderDayMonthYear);
}

TEST_F(LocaleSettingsTest, SeparatorsAreWholeCharacters) {
  // sTime holds two characters, and just the first, three bytes long, becomes the separator.
  UseProfile({{"sTime", "\xE2\x88\xB6x"}, {"sThousand", "\xC2\xA0"}, {"sDecimal", ""},
              {"sShortDate", "yyyy\xE5\xB9\xB4MM"}});
  EXPECT_STREQ(IntlTimeSeparator(), "\xE2\x88\xB6");   // U+2236, one character
  EXPECT_STREQ(IntlThousandSeparator(), "\xC2\xA0");  // no-break space
  EXPECT_STREQ(IntlDecimalSeparator(), ".");          // an empty value keeps the default
  EXPECT_STREQ(IntlDateSeparator(), "\xE5\xB9\xB4");
}

// In a double-byte page a trail byte that looks like "d" is no letter.
TEST_F(LocaleSettingsTest, DoubleBytePictureIsWalkedByCharacters) {
  // The page has to be selected before the picture is examined, since it decides where characters
  // begin and end.
  ASSERT_TRUE(CodePageSelect("zh_CN.GBK"));
  // The separator is the byte pair 81 64, and 64 is the code of "d". A walk by bytes would take
  // that for a day field and cut the separator in half. The literal is split so that the escape
  // does not take in the following "dd".
  UseProfile({{"sShortDate", "yyyy\x81\x64MM\x81\x64" "dd"}});
  EXPECT_STREQ(IntlDateSeparator(), "\x81\x64");
  EXPECT_EQ(IntlDateOrder(), kDateOrderYearMonthDay);
}

TEST_F(LocaleSettingsTest, LongDateLosesItsQuotes) {
  UseProfile({{"sLongDate", "dddd', 'MMMM dd', 'yyyy"}});
  EXPECT_STREQ(IntlLongDate(), "dddd, MMMM dd, yyyy");
}

// Profile strings are read into a 64-byte buffer.
TEST_F(LocaleSettingsTest, PicturesAreCutAt63Bytes) {
  // 11 + 60 = 71 bytes, of which 63 fit beside the terminator.
  std::string picture = "dd/MM/yyyy " + std::string(60, 'x');
  UseProfile({{"sShortDate", picture}});
  EXPECT_EQ(std::string(IntlShortDate()), picture.substr(0, 63));
  // 62 + 2 = 64 bytes: a cut at 63 would split the last character, so both of its bytes go.
  UseProfile({{"sShortDate", std::string(62, 'd') + "\xC3\xA9"}});  // no half character
  EXPECT_EQ(std::string(IntlShortDate()), std::string(62, 'd'));
}

TEST_F(LocaleSettingsTest, LocalizedWords) {
  EXPECT_EQ(LocalizedWord(kWordJanuary), "January");
  // Word numbers run downwards, so December is January's number minus 11.
  EXPECT_EQ(LocalizedWord(kWordJanuary - 11), "December");
  EXPECT_EQ(LocalizedWord(kWordAM), "AM");
  EXPECT_EQ(LocalizedWord(kWordPM), "PM");
  EXPECT_EQ(LocalizedWord(kWordGeneralNumber), "General Number");
  EXPECT_EQ(LocalizedWord(-1105), "Thusday");
  EXPECT_EQ(LocalizedWord(kWordEraName - 3), "HEISEI");
  EXPECT_EQ(LocalizedWord(kWordEraLetter - 4), "");
  EXPECT_EQ(LocalizedWord(kWordSecond), "BYOU");
}

}  // namespace
