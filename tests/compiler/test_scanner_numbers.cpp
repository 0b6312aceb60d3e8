/*
 * Checks which type, value and bits a numeric literal gets, and which error it gets when it has
 * none. Accepted literals go through NumberAfterEquals, which scans them behind an "=" and returns
 * the number token, and PayloadValue then brings the differing payloads to one type for
 * comparison. Rejected literals are checked by error number only. The last tests look at where a
 * number stops and what becomes of the characters after it.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>

#include "scanner_fixture.h"
#include "values/typecodes.h"

namespace {

class ScanNumberTest : public ScannerTest {
protected:
  // The number where it stands after "=", so that it is never a line label.
  TokenRecord* NumberAfterEquals(const std::string& text) {
    std::vector<TokenRecord*> tokens = Scan("=" + text);
    // Gives null when the scan produced no second token, so callers assert on the pointer before
    // they use it. The tokens stay allocated until the caller frees them.
    return tokens.size() >= 2 ? tokens[1] : nullptr;
  }
};

// A declaredType of 0 means that the literal has no type suffix and valueType was chosen from the
// value alone.
struct NumberCase {
  const char* text;
  int32_t valueType;
  int32_t declaredType;
  double value;  // compared in the width of the value type
};

double PayloadValue(const TokenRecord* token) {
  switch (token->valueType) {
    case kTypeInteger: return token->payload.integer;
    case kTypeLong: return token->payload.longValue;
    case kTypeSingle: return token->payload.single;
    case kTypeDouble: return token->payload.doubleValue;
    // Currency is held as a whole number of ten-thousandths: 1.25@ is stored as 12500 and comes
    // back as 1.25.
    case kTypeCurrency: return static_cast<double>(token->payload.currency) / 10000;
    // A number that no row of the table expects, so an unforeseen type fails the comparison.
    default: return -12345;
  }
}

// A whole number takes the first of Integer, Long and Double that holds it, while a point or an
// exponent gives a Double. Hexadecimal and octal digits are read as a bit pattern: &HFFFF fills 16
// bits and is the Integer -1, but with the Long suffix it is 65535. Leading zeros do not widen the
// type. "&" without a letter is octal, so &17 is 15.
TEST_F(ScanNumberTest, DecimalAndRadixNumbersTakeTheTypeOfTheirValueOrSuffix) {
  const NumberCase cases[] = {
      {"1.50", kTypeDouble, 0, 1.5},
      {"100.", kTypeDouble, 0, 100},
      {".5", kTypeDouble, 0, 0.5},
      {"0.0", kTypeDouble, 0, 0},
      {"32767", kTypeInteger, 0, 32767},
      {"32768", kTypeLong, 0, 32768},
      {"2147483647", kTypeLong, 0, 2147483647.0},
      {"2147483648", kTypeDouble, 0, 2147483648.0},
      {"1E5", kTypeDouble, 0, 100000},
      {"1e+2", kTypeDouble, 0, 100},
      {"25E-1", kTypeDouble, 0, 2.5},
      {"3E", kTypeDouble, 0, 3},
      {"1D5#", kTypeDouble, kTypeDouble, 100000},
      {"2#", kTypeDouble, kTypeDouble, 2},
      {"1.5!", kTypeSingle, kTypeSingle, 1.5},
      {"7%", kTypeInteger, kTypeInteger, 7},
      {"70000&", kTypeLong, kTypeLong, 70000},
      {"1.25@", kTypeCurrency, kTypeCurrency, 1.25},
      {"1E-310", kTypeDouble, 0, 1E-310},
      {"&HFFFF", kTypeInteger, 0, -1},
      {"&HFFFF&", kTypeLong, 0, 65535},
      {"&H10000", kTypeLong, 0, 65536},
      {"&hff%", kTypeInteger, 0, 255},
      {"&17", kTypeInteger, 0, 15},
      {"&O17", kTypeInteger, 0, 15},
      {"&HFFFFFFFF", kTypeLong, 0, -1},
      {"&o37777777777", kTypeLong, 0, -1},
      {"&H00000000000001", kTypeInteger, 0, 1},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    TokenRecord* token = NumberAfterEquals(c.text);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->code, kTokenNumber);
    EXPECT_EQ(token->valueType, c.valueType);
    EXPECT_EQ(token->declaredType, c.declaredType);
    EXPECT_EQ(PayloadValue(token), c.value);
    FreeAllTokens();
  }
}

// A value that does not suit its suffix gives -149, whether it is too large, has a fraction or is
// written in a form the suffix does not allow. Too large for a Double gives 6, and too small to be
// anything but zero gives 8, even with a Single suffix. The row with the very long exponent needs
// care, as that exponent does not fit a 64-bit integer.
TEST_F(ScanNumberTest, MalformedOrOutOfRangeNumbersAreCompileErrors) {
  const struct {
    const char* text;
    int32_t error;
  } cases[] = {
      {"1E5#", -149},        {"1.0%", -149},
      {"5$", -149},          {"40000%", -149},
      {"2147483648&", -149}, {"1.5&", -149},
      {"1D5!", -149},        {"1E39!", -149},
      {"1.23456@", -149},    {"1E5@", -149},
      {"&H10000%", -149},    {"&H100000000", -149},
      {"1E999", 6},          {"1E400000000000000000000", 6},
      {"1E-999", 8},         {"0.000001E-400", 8},
      {"1E-400!", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ErrorOf(std::string("=") + c.text), c.error);
  }
}

TEST_F(ScanNumberTest, TheErrorPointsAtTheNumber) {
  EXPECT_EQ(ErrorOf("x = 1.0%"), -149);
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().position.line, 1);
  EXPECT_EQ(messages().back().position.column, 5);
  // The suffix is part of the number, so "1.0%" is four characters from column 5.
  EXPECT_EQ(messages().back().position.length, 4);
}

// Each literal holds the value nearest to its own text, not to that
// text's Double.
TEST_F(ScanNumberTest, SingleDoubleAndCurrencyLiteralsKeepTheirExactBits) {
  // Just above halfway between the Singles 1 and 1 + 2^-23: the Single
  // rounds up, while its Double is the halfway value, which rounds down.
  TokenRecord* single = NumberAfterEquals("1.0000000596046448!");
  ASSERT_NE(single, nullptr);
  uint32_t bits = 0;
  // Compares the bit pattern: 0x3F800001 is the Single right after 1, whose pattern is 0x3F800000.
  std::memcpy(&bits, &single->payload.single, sizeof(bits));
  EXPECT_EQ(bits, 0x3F800001u);
  FreeAllTokens();

  // This text lies slightly above the largest Single, but rounds down to it and so is no overflow.
  TokenRecord* largest = NumberAfterEquals("3.4028235e38!");
  ASSERT_NE(largest, nullptr);
  EXPECT_EQ(largest->payload.single, FLT_MAX);
  FreeAllTokens();

  TokenRecord* tiny = NumberAfterEquals("4.9E-324");
  ASSERT_NE(tiny, nullptr);
  EXPECT_EQ(tiny->payload.doubleValue, 4.9E-324);
  // Also asks for more than zero, because the comparison above would still hold if both sides had
  // become zero.
  EXPECT_GT(tiny->payload.doubleValue, 0);
  FreeAllTokens();

  // Times 10000 this is 9223372036854775807, the largest 64-bit value. It has 19 digits, more than
  // a Double can keep, so the digits must be converted without passing through one.
  TokenRecord* currency = NumberAfterEquals("922337203685477.5807@");
  ASSERT_NE(currency, nullptr);
  EXPECT_EQ(currency->payload.currency, INT64_MAX);
}

// A number ends at the first character that cannot belong to it, and that character starts the
// next token. "1.2.3" is 1.2 and .3, "&H1G" leaves the name G, and "&19" stops before the 9
// because it is no octal digit.
TEST_F(ScanNumberTest, TheCharacterAfterANumberIsScannedNext) {
  EXPECT_EQ(CodesOf("=1.2.3"), (std::vector<int32_t>{kTokenEqual, kTokenNumber, kTokenNumber}));
  EXPECT_EQ(CodesOf("=&H1G"), (std::vector<int32_t>{kTokenEqual, kTokenNumber, kTokenIdentifier}));
  EXPECT_EQ(CodesOf("=&19"), (std::vector<int32_t>{kTokenEqual, kTokenNumber, kTokenNumber}));
}

// "&H" is a radix prefix only when a hexadecimal digit follows. In "&Hz" none does, so the H that
// was looked at has to be given back, and the name comes out whole as "Hz".
TEST_F(ScanNumberTest, AnAmpersandNotStartingANumberConcatenates) {
  EXPECT_EQ(CodesOf("a &x"),
            (std::vector<int32_t>{kTokenIdentifier, kTokenConcat, kTokenIdentifier}));
  std::vector<TokenRecord*> tokens = Scan("a &Hz");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[1]->code, kTokenConcat);
  EXPECT_EQ(TokenText(tokens[2]), "Hz");
}

}  // namespace
