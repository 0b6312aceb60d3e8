/*
 * Checks Currency arithmetic, rounding and conversions against exact raw values, where a Currency
 * is a 64-bit count of ten-thousandths, so 15000 stands for 1.5. The table suites wrap a row's
 * operation in a lambda, ResultOf runs it under the fixture's RaisedBy, and the test compares
 * error number and raw result together. Arithmetic failures arrive through the hook that the
 * fixture's SetUp installs, which throws in run mode. The last test switches to compile mode,
 * where the same failure is recorded and a value comes back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/values/value_test_fixture.h"
#include "values/bicurrency.h"
#include "values/bistringvalue.h"

namespace {

constexpr Currency kMax = std::numeric_limits<Currency>::max();
// The range is lopsided: kMin has no positive counterpart, so negating it, taking its absolute
// value or dividing it by -1 has to raise error 6.
constexpr Currency kMin = std::numeric_limits<Currency>::min();

using CurrencyTest = ValueTest;

// The raw result of a Currency operation, or the error it raises.
struct Result {
  int32_t error;
  Currency raw;
};

// Folds the two ways an operation can end into one comparable value. A throw skips the assignment
// to raw, and the raw part is 0 after any error, so a row that expects an error must give 0 as its
// raw result, as in {6, 0}.
template <typename F>
Result ResultOf(F operation) {
  Currency raw = 0;
  int32_t error = RaisedBy([&] { raw = operation(); });
  return {error, error ? 0 : raw};
}

struct BinaryCase {
  const char* name;
  Currency (*operation)(Currency, Currency);
  Currency a, b;
  Result expected;
};

class CurrencyBinaryTest : public ValueTest, public testing::WithParamInterface<BinaryCase> {};

TEST_P(CurrencyBinaryTest, ExactResultOrError) {
  const BinaryCase& c = GetParam();
  Result result = ResultOf([&] { return c.operation(c.a, c.b); });
  EXPECT_EQ(result.error, c.expected.error);
  EXPECT_EQ(result.raw, c.expected.raw);
}

// The scale of 10000 must be divided out of products and multiplied into quotients. Multiply drops
// the remainder: -3 * 5000 / 10000 is -1.5 and gives -1. Divide rounds ties to even: 1 * 10000 /
// 20000 is 0.5 and gives 0, while 3 * 10000 / 20000 is 1.5 and gives 2. kMax * 10000 exceeds 64
// bits before the scale comes out, yet its result fits. Eqv works on raw bits: 5 xor 3 is 6, hence
// ~6. Row names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Limits, CurrencyBinaryTest,
    testing::Values(
        BinaryCase{"AddMax", CurrencyAdd, kMax - 1, 1, {0, kMax}},
        BinaryCase{"AddOverflow", CurrencyAdd, kMax, 1, {6, 0}},
        BinaryCase{"SubtractOverflow", CurrencySubtract, kMin, 1, {6, 0}},
        BinaryCase{"MultiplyOneAndAHalfByTwo", CurrencyMultiply, 15000, 20000, {0, 30000}},
        BinaryCase{"MultiplyTruncates", CurrencyMultiply, 1, 5000, {0, 0}},
        BinaryCase{"MultiplyTruncatesTowardZero", CurrencyMultiply, -3, 5000, {0, -1}},
        BinaryCase{"MultiplyMaxByOne", CurrencyMultiply, kMax, 10000, {0, kMax}},
        BinaryCase{"MultiplyMinByOne", CurrencyMultiply, kMin, 10000, {0, kMin}},
        BinaryCase{"MultiplyMaxByTwo", CurrencyMultiply, kMax, 20000, {6, 0}},
        BinaryCase{"MultiplyMinByMinusOne", CurrencyMultiply, kMin, -10000, {6, 0}},
        BinaryCase{"DivideOneByMinusOne", CurrencyDivide, 10000, -10000, {0, -10000}},
        BinaryCase{"DivideMinusOneByOne", CurrencyDivide, -10000, 10000, {0, -10000}},
        BinaryCase{"DivideTwoByThree", CurrencyDivide, 20000, 30000, {0, 6667}},
        BinaryCase{"DivideMinusTwoByThree", CurrencyDivide, -20000, 30000, {0, -6667}},
        BinaryCase{"DivideOneByEight", CurrencyDivide, 10000, 80000, {0, 1250}},
        BinaryCase{"DivideTieToEvenZero", CurrencyDivide, 1, 20000, {0, 0}},
        BinaryCase{"DivideTieToEvenUp", CurrencyDivide, 3, 20000, {0, 2}},
        BinaryCase{"DivideNegativeTie", CurrencyDivide, -3, 20000, {0, -2}},
        BinaryCase{"DivideMinByMinusOne", CurrencyDivide, kMin, -10000, {6, 0}},
        BinaryCase{"DivideMaxBySmallest", CurrencyDivide, kMax, 1, {6, 0}},
        BinaryCase{"DivideByZero", CurrencyDivide, 10000, 0, {11, 0}},
        BinaryCase{"ModSevenByTwo", CurrencyMod, 70000, 20000, {0, 10000}},
        BinaryCase{"ModSevenAndAHalfByTwo", CurrencyMod, 75000, 20000, {0, 15000}},
        BinaryCase{"ModMinusSevenByTwo", CurrencyMod, -70000, 20000, {0, -10000}},
        BinaryCase{"ModMinByMinusOneUnit", CurrencyMod, kMin, -1, {0, 0}},
        BinaryCase{"ModByZero", CurrencyMod, 10000, 0, {11, 0}},
        BinaryCase{"ImpOfZeros", CurrencyImp, 0, 0, {0, -1}},
        BinaryCase{"Eqv", CurrencyEqv, 5, 3, {0, ~6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurrencyTest, NegateAndAbsRefuseTheMostNegativeValue) {
  EXPECT_EQ(ResultOf([] { return CurrencyNegate(kMax); }).raw, -kMax);
  EXPECT_EQ(ResultOf([] { return CurrencyNegate(kMin); }).error, 6);
  EXPECT_EQ(ResultOf([] { return CurrencyAbs(-5); }).raw, 5);
  EXPECT_EQ(ResultOf([] { return CurrencyAbs(kMin); }).error, 6);
  EXPECT_EQ(CurrencySign(kMin), -1);
  // kMin - kMax does not fit in 64 bits, so an order taken from the sign of a wrapped difference
  // would fail here.
  EXPECT_EQ(CurrencyCompare(kMin, kMax), -1);
}

struct DoubleCase {
  double value;
  Result expected;
};

class DoubleToCurrencyTest : public ValueTest, public testing::WithParamInterface<DoubleCase> {};

// The fourth place rounds half away from zero.
TEST_P(DoubleToCurrencyTest, RoundsAtTheFourthPlace) {
  Result result = ResultOf([] { return DoubleToCurrency(GetParam().value); });
  EXPECT_EQ(result.error, GetParam().expected.error);
  EXPECT_EQ(result.raw, GetParam().expected.raw);
}

// Scaling comes before rounding: 0.00005 becomes 0.5 and gives 1, where ties to even would give 0.
// 922337203685477.5 scales to 9223372036854775000, just inside the range; a tenth more falls
// outside and raises 6, as NaN does.
INSTANTIATE_TEST_SUITE_P(Values, DoubleToCurrencyTest,
                         testing::Values(DoubleCase{2.00006, {0, 20001}},
                                         DoubleCase{-2.00006, {0, -20001}},
                                         DoubleCase{1.5, {0, 15000}},
                                         DoubleCase{0.00005, {0, 1}},
                                         DoubleCase{-0.00005, {0, -1}},
                                         DoubleCase{922337203685477.5, {0, 9223372036854775000}},
                                         DoubleCase{922337203685477.6, {6, 0}},
                                         DoubleCase{-922337203685477.6, {6, 0}},
                                         DoubleCase{std::nan(""), {6, 0}}));

// Both roundings of one value stand side by side because the Integer can overflow where the whole
// Currency still fits.
struct WholeCase {
  Currency value;
  Result integer;  // CurrencyToInteger
  Result whole;    // CurrencyRoundToWhole
};

class CurrencyWholeTest : public ValueTest, public testing::WithParamInterface<WholeCase> {};

// Halves go to the even neighbour.
TEST_P(CurrencyWholeTest, RoundsToEven) {
  const WholeCase& c = GetParam();
  // The braces widen the result to the type Result stores and would refuse to compile if that
  // conversion could lose bits.
  Result integer = ResultOf([&] { return Currency{CurrencyToInteger(c.value)}; });
  EXPECT_EQ(integer.error, c.integer.error);
  EXPECT_EQ(integer.raw, c.integer.raw);
  Result whole = ResultOf([&] { return CurrencyRoundToWhole(c.value); });
  EXPECT_EQ(whole.error, c.whole.error);
  EXPECT_EQ(whole.raw, c.whole.raw);
}

// 25000 is 2.5 and goes to 2, but 25001 is past the tie and goes to 3. 327675000 is 32767.5, whose
// even neighbour 32768 is too big for an Integer though not for a Currency; -32768.5 goes to
// -32768 and fits. kMax fails both ways, since its nearest whole number, 922337203685478, is
// itself out of range.
INSTANTIATE_TEST_SUITE_P(
    Values, CurrencyWholeTest,
    testing::Values(WholeCase{25000, {0, 2}, {0, 20000}}, WholeCase{35000, {0, 4}, {0, 40000}},
                    WholeCase{25001, {0, 3}, {0, 30000}}, WholeCase{-25000, {0, -2}, {0, -20000}},
                    WholeCase{327675000, {6, 0}, {0, 327680000}},
                    WholeCase{-327685000, {0, -32768}, {0, -327680000}},
                    WholeCase{kMax, {6, 0}, {6, 0}}, WholeCase{kMin, {6, 0}, {6, 0}}));

TEST_F(CurrencyTest, LongAndDoubleConversions) {
  EXPECT_EQ(LongToCurrency(INT32_MIN), INT32_MIN * 10000LL);
  // This is 2147483647.5; its even neighbour 2147483648 is one past the largest Long.
  EXPECT_EQ(ResultOf([] { return Currency{CurrencyToLong(21474836475000)}; }).error, 6);
  EXPECT_EQ(ResultOf([] { return Currency{CurrencyToLong(-21474836480000)}; }).raw, INT32_MIN);
  EXPECT_EQ(CurrencyToDouble(15000), 1.5);
  EXPECT_EQ(CurrencyToDouble(-1), -0.0001);
  EXPECT_EQ(CurrencyToSingle(15000), 1.5f);
  // The most negative Currency is refused, although a Double reaches far beyond its magnitude.
  EXPECT_EQ(RaisedBy([] { CurrencyToDouble(kMin); }), 6);
  int64_t whole;
  // Both parts carry the sign of the value, so whole * 10000 plus the returned part restores it:
  // -10000 - 2345 is -12345.
  EXPECT_EQ(CurrencyToParts(-12345, &whole), -2345);
  EXPECT_EQ(whole, -1);
}

// A fifth decimal is refused rather than rounded, and so are blanks, exponents and a sign or point
// without digits. The lowest value must be accepted although its magnitude does not fit as a
// positive Currency. Refused text must leave raw at 0.
TEST_F(CurrencyTest, TextIsReadExactly) {
  struct Case {
    const char* text;
    int32_t status;
    Currency raw;
  } cases[] = {
      {".5", 0, 5000},
      {"-12.3456", 0, -123456},
      {"+1", 0, 10000},
      {"7.", 0, 70000},
      {"922337203685477.5807", 0, kMax},
      {"-922337203685477.5808", 0, kMin},
      {"922337203685477.5808", 1, 0},
      {"1.23456", 1, 0},
      {"1.2.3", 1, 0},
      {"12a", 1, 0},
      {" 1", 1, 0},
      {"1e3", 1, 0},
      {"", 1, 0},
      {"-", 1, 0},
      {".", 1, 0},
  };
  for (const Case& c : cases) {
    Currency raw = 0;
    EXPECT_EQ(CurrencyFromText(c.text, &raw), c.status) << c.text;
    EXPECT_EQ(raw, c.raw) << c.text;
  }
}

TEST_F(CurrencyTest, TextOfValueIsATemporaryString) {
  struct Case {
    Currency raw;
    const char* text;
  } cases[] = {{15000, "1.5"},   {20000, "2"},     {500, "0.05"}, {5, "0.0005"},
               {-37500, "-3.75"}, {kMin, "-922337203685477.5808"}};
  for (const Case& c : cases) {
    BiString text = CurrencyToText(c.raw, 10);
    EXPECT_TRUE(text.length & BiStringTemporary);
    // The length field also carries the temporary flag, so the character count has to be masked
    // out of it.
    EXPECT_EQ(std::string(text.text, text.length & BiStringLengthMask), c.text);
    // Freed after the comparison has copied the characters, and with the unmasked length, flag
    // included.
    FreeTemporaryString(text.text, text.length);
  }
}

// While constants are folded the arithmetic-error hook returns: the
// failure is recorded and the operation returns a value.
TEST_F(CurrencyTest, FoldingRecordsOverflowAndReturns) {
  ZuEngineModeGuard compiling(EngineModeCompile);
  // Called directly, not through ResultOf, because no throw is expected and the returned value
  // itself is under test.
  EXPECT_EQ(CurrencyAdd(kMax, 1), 0);
  // Set by the setFoldingFailure hook of the fixture. SetUp clears it before the test, so a true
  // here comes from the addition above.
  EXPECT_TRUE(foldingFailed);
}

}  // namespace
