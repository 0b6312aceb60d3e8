/*
 * Checks three routines that share the rules for numeric text: rounding, Val, and IsNumeric. Val
 * reads as much of a number as it finds at the front and raises for a few malformed forms, while
 * IsNumeric judges the whole text. The tables for both run again under a decimal comma profile to
 * show that the profile has no effect on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "numtext_env.h"
#include "platform/codepage.h"
#include "values/binumtext.h"

namespace {

class NumericTextTest : public NumTextTest {};

// A fraction up to about 0.01 below one half counts as a tie and goes to the even neighbour, so
// 1.495 gives 2 and 3.4999 gives 4, but 1.489 gives 1. Just above one half it rounds up as usual:
// 0.5000001 gives 1.
TEST_F(NumericTextTest, RoundToEven) {
  struct Case {
    double x, rounded;
  } cases[] = {
      {0.5, 0},  {1.5, 2},   {2.5, 2},   {-2.5, -2}, {-1.5, -2}, {1.495, 2}, {2.495, 2},
      {2.51, 3}, {0.49, 0},  {1.489, 1}, {3.0, 3},   {-0.4, 0},  {1e15 + 0.5, 1e15},
      {3.4999, 4}, {5.491, 6}, {-1.495, -2}, {0.5000001, 1},
      {1e15 + 1.5, 1e15 + 1},  // the 0.01 is below this magnitude's precision
      {4503599627370497.0, 4503599627370497.0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToEven(c.x), c.rounded) << c.x;
  // The table cannot show this, because -0.0 compares equal to 0.
  EXPECT_TRUE(std::signbit(RoundToEven(-0.4)));
}

struct ValCase {
  const char* text;
  double value;
};

// Blanks are skipped even between digits, but commas just at the front: "1,000" stops at 1. Hex
// that fits 16 bits is sign-extended, so &HFFFF is -1, unless a trailing & makes it a Long, 65535.
// A bare & means octal, so &17 is 15 and &18 stops before the 8.
const ValCase kValCases[] = {
    {"", 0},
    {"  1 2 3", 123},
    {"\t\r\n,,42", 42},
    {"- 5", -5},
    {"+7", 7},
    {"1.5", 1.5},
    {".25", 0.25},
    {"-.5", -0.5},
    {"1 . 2 5", 1.25},
    {"1e3", 1000},
    {"2.5E-2", 0.025},
    {"1 e + 2", 100},
    {"1e", 1},
    {"abc", 0},
    {"12abc", 12},
    {"1,000", 1},
    {"15%", 15},
    {"-32768%", -32768},
    {"40000&", 40000},
    {"1.2345@", 1.2345},
    {"1.5!", 1.5},
    {"1e-400", 0},
    {"&HFFFF", -1},
    {"&HFFFF&", 65535},
    {"&H7FFF", 32767},
    {"&H8000", -32768},
    {"&H80000000", -2147483648.0},
    {"&HFFFFFFFF", -1},
    {"&HFFFFFFFF&", -1},
    {"&H10000", 65536},
    {"&h+1F", 31},
    {"&O17", 15},
    {"&o777", 511},
    {"&17", 15},
    {"&18", 1},
    {"&H", 0},
    {"&", 0},
    {"&HZ", 0},
    {"0.1", 0.1},
    {"123456789012345678901234567890", 123456789012345678901234567890.0},
};

TEST_F(NumericTextTest, ValReadsTheNumberAtTheFront) {
  for (const ValCase& c : kValCases) EXPECT_EQ(ValText(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(NumericTextTest, ValRaises) {
  // Error 13 covers a sign before & and a suffix whose type cannot hold the number, such as 40000%
  // or a fifth decimal with @. Error 6 covers overflow, including hex beyond 32 bits, and a minus
  // after the radix letter.
  struct Case {
    std::string text;
    int32_t error;
  } cases[] = {
      {"-&H1", 13},          {"+&H1", 13},       {"1.5%", 13},  {"1.5&", 13},
      {"40000%", 13},        {"-32769%", 13},    {"2147483648&", 13},
      {"922337203685478@", 13}, {"1.23456@", 13}, {"&H-1", 6},   {"&O-1", 6},
      {"1e400", 6},          {"&H100000000", 6}, {"&H1FFFFFFFF", 6},
      {"1" + std::string(400, '0'), 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedError([&] { ValText(c.text); }), c.error) << '"' << c.text << '"';
  }
}

struct IsNumericCase {
  const char* text;
  bool numeric;
};

// Differs from Val in several places: a blank between digits is refused, "1.5%" passes although
// Val raises for it, and whatever follows a comma is ignored. Of the suffixes tried, % is accepted
// while ! and a trailing & are not.
const IsNumericCase kIsNumericCases[] = {
    {".", true},        {" 12 ", true},      {"1,", true},        {"1,abc", true},
    {"&H", true},       {"&HFFFFFFFF", true}, {"&H100000000", false}, {"&O17 ", true},
    {"&O18", false},    {"&Z", false},       {"-&H1", false},     {"&HFF&", false},
    {"-", false},       {"+", false},        {"1.2.3", false},    {"-.", false},
    {". ", false},      {"", false},         {"abc", false},      {"12abc", false},
    {"1 2", false},     {"+1.5", true},      {"-.5", true},       {"5.", true},
    {"1e5", true},      {"1E-5", true},      {"1e+308", true},    {"1e309", false},
    {"1e-999", true},   {"1e", false},       {".e5", false},      {"15%", true},
    {"15% ", true},     {"1.5%", true},      {"15%%", false},     {",,\t12", true},
    {"1d5", false},     {"1!", false},
};

void ExpectIsNumeric() {
  for (const IsNumericCase& c : kIsNumericCases)
    EXPECT_EQ(IsNumericText(c.text), c.numeric) << '"' << c.text << '"';
}

TEST_F(NumericTextTest, IsNumeric) {
  ExpectIsNumeric();
}

// Mantissa digits past 1.7976931348623158e307 are refused.
TEST_F(NumericTextTest, IsNumericRefusesHugeMantissas) {
  // 1e306 lies under the limit. 1e308 lies over it, although a Double could hold it and the table
  // accepts "1e+308" written with an exponent.
  EXPECT_TRUE(IsNumericText("1" + std::string(306, '0')));
  EXPECT_FALSE(IsNumericText("1" + std::string(308, '0')));
}

// The ideographic space is a blank in a multibyte code page only.
TEST_F(NumericTextTest, DoubleByteBlank) {
  const std::string blank = "\xE3\x80\x80";  // U+3000 in UTF-8
  EXPECT_TRUE(IsNumericText(blank + "12" + blank));
  EXPECT_EQ(ValText(blank + "12"), 12);
  ASSERT_TRUE(CodePageSelect("zh_CN.GBK"));
  // In GBK these two bytes form the ideographic space; the literal is split so that the escape
  // does not take in the digits.
  EXPECT_TRUE(IsNumericText("\xA1\xA1" "12"));
  ASSERT_TRUE(CodePageSelect("C"));
  // Here the bytes are two separate characters and neither is a blank, so Val finds no number
  // either.
  EXPECT_FALSE(IsNumericText("\xA1\xA1" "12"));
  EXPECT_EQ(ValText("\xA1\xA1" "12"), 0);
}

// Numbers are read in the "C" convention whatever the profile shows.
TEST_F(NumericTextTest, DecimalCommaProfileChangesNothing) {
  UseProfile({{"sDecimal", ","}, {"sThousand", "."}});
  for (const ValCase& c : kValCases) EXPECT_EQ(ValText(c.text), c.value) << '"' << c.text << '"';
  ExpectIsNumeric();
  EXPECT_EQ(ValText("1,5"), 1);
  EXPECT_TRUE(IsNumericText("1.5"));
  EXPECT_TRUE(IsNumericText("1,5"));  // a tail after a comma
}

}  // namespace
