/*
 * Checks arithmetic that reports its outcome as a status instead of raising. Status 0 means the
 * result was stored, 1 that it overflowed or was not finite, and 2 that it was nonzero but too
 * small; on 1 and 2 the target keeps its old value. Integer operations are tested directly and the
 * floating-point ones through tables. The last test covers rounding a Double to Single precision.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "values/bicheckedarith.h"

namespace {

TEST(CheckedArithTest, IntegerAndLongReportOverflowAndStoreNothing) {
  int16_t i = 99;
  EXPECT_EQ(CheckedIntegerAdd(32766, 1, &i), 0);
  EXPECT_EQ(i, 32767);
  EXPECT_EQ(CheckedIntegerAdd(32767, 1, &i), 1);
  EXPECT_EQ(CheckedIntegerSubtract(-32768, 1, &i), 1);
  // 256 * 128 = 32768 is one too many for an Integer, while -32768 just fits.
  EXPECT_EQ(CheckedIntegerMultiply(256, 128, &i), 1);
  EXPECT_EQ(CheckedIntegerMultiply(-256, 128, &i), 0);
  EXPECT_EQ(i, -32768);
  int32_t l = 99;
  EXPECT_EQ(CheckedLongAdd(INT32_MAX, 1, &l), 1);
  // Still the initial 99, so the failed addition wrote nothing.
  EXPECT_EQ(l, 99);
  EXPECT_EQ(CheckedLongSubtract(INT32_MIN, 1, &l), 1);
  // 65536 * 32768 is 2 to the power 31, one above the largest Long.
  EXPECT_EQ(CheckedLongMultiply(65536, 32768, &l), 1);
  EXPECT_EQ(CheckedLongMultiply(-65536, 32768, &l), 0);
  EXPECT_EQ(l, INT32_MIN);
}

struct FloatCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // or underscores.
  const char* name;
  int32_t (*operation)(float*, float, float);
  float left, right;
  int32_t status;
  float stored;  // what the result holds afterwards (initially -1)
};

class SingleTest : public testing::TestWithParam<FloatCase> {};

TEST_P(SingleTest, StatusAndStoredValue) {
  const FloatCase& c = GetParam();
  float result = -1;
  EXPECT_EQ(c.operation(&result, c.left, c.right), c.status);
  // An expected -1 means that nothing was stored.
  EXPECT_EQ(result, c.stored);
}

// The smallest normal number itself already counts as underflow: 2 * FLT_MIN - FLT_MIN gives
// status 2. 1e-30 * 1e-10 is a denormal and does too. A quotient that rounds all the way to zero
// is stored with status 0, so underflow is reported just for nonzero results. Infinite operands
// and NaN give status 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleTest,
    testing::Values(FloatCase{"MultiplyOverflow", SingleMultiply, 1e30f, 1e10f, 1, -1},
                    FloatCase{"MultiplyUnderflow", SingleMultiply, 1e-30f, 1e-10f, 2, -1},
                    FloatCase{"MultiplyByZero", SingleMultiply, 0, FLT_MAX, 0, 0},
                    FloatCase{"AddOverflow", SingleAdd, FLT_MAX, FLT_MAX, 1, -1},
                    FloatCase{"SubtractToSmallestNormal", SingleSubtract, 2 * FLT_MIN, FLT_MIN, 2, -1},
                    FloatCase{"DivideRounds", SingleDivide, 1, 3, 0, 1.0f / 3},
                    FloatCase{"DivideBelowDenormals", SingleDivide, 1e-45f, 4, 0, 0},
                    FloatCase{"SmallestDenormal", SingleMultiply, FLT_TRUE_MIN, 1, 2, -1},
                    FloatCase{"InfinityNeverFits", SingleAdd, INFINITY, 1, 1, -1},
                    FloatCase{"InfinityMinusInfinity", SingleSubtract, INFINITY, INFINITY, 1, -1},
                    FloatCase{"NaNNeverFits", SingleMultiply, NAN, 1, 1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

struct DoubleCase {
  const char* name;
  int32_t (*operation)(double*, double, double);
  double left, right;
  int32_t status;
  double stored;
};

class DoubleTest : public testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleTest, StatusAndStoredValue) {
  const DoubleCase& c = GetParam();
  double result = -1;
  EXPECT_EQ(c.operation(&result, c.left, c.right), c.status);
  EXPECT_EQ(result, c.stored);
}

// The same rules at Double range: 1e-308 * 1e-10 is denormal and gives 2, while 1e-200 * 1e-200
// vanishes to a stored 0. Division by zero has no status of its own; the infinite quotient is
// reported as overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleTest,
    testing::Values(DoubleCase{"MultiplyOverflow", DoubleMultiply, 1e308, 10, 1, -1},
                    DoubleCase{"MultiplyIntoDenormals", DoubleMultiply, 1e-308, 1e-10, 2, -1},
                    DoubleCase{"SmallestNormalIsUnderflow", DoubleMultiply, DBL_MIN, 1, 2, -1},
                    DoubleCase{"MultiplyBelowDenormals", DoubleMultiply, 1e-200, 1e-200, 0, 0},
                    DoubleCase{"AddOverflow", DoubleAdd, DBL_MAX, DBL_MAX, 1, -1},
                    DoubleCase{"SubtractToZero", DoubleSubtract, 0.5, 0.5, 0, 0},
                    DoubleCase{"AddRounds", DoubleAdd, 0.1, 0.2, 0, 0.1 + 0.2},
                    DoubleCase{"DivideRounds", DoubleDivide, 1, 3, 0, 1.0 / 3},
                    DoubleCase{"DivideByZeroOverflows", DoubleDivide, 1, 0, 1, -1},
                    DoubleCase{"SmallestDenormal", DoubleMultiply, DBL_TRUE_MIN, 1, 2, -1},
                    DoubleCase{"InfinityNeverFits", DoubleAdd, INFINITY, 1, 1, -1},
                    DoubleCase{"InfinityMinusInfinity", DoubleSubtract, INFINITY, INFINITY, 1, -1},
                    DoubleCase{"NaNNeverFits", DoubleAdd, NAN, 0, 1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckedArithTest, RoundToSingleOnlyInsideTheSingleRange) {
  // 0.1 comes back as about 0.10000000149, the nearest Single widened to Double.
  EXPECT_EQ(ZbiBuiltIn_RoundToSingle(0.1), static_cast<double>(0.1f));
  EXPECT_EQ(ZbiBuiltIn_RoundToSingle(-0.1), static_cast<double>(-0.1f));
  EXPECT_EQ(ZbiBuiltIn_RoundToSingle(1e39), 1e39);
  // Just beyond the largest Single, about 3.4028235e38, so the value passes through unchanged.
  EXPECT_EQ(ZbiBuiltIn_RoundToSingle(-3.4028236e38), -3.4028236e38);
  // NaN compares unequal even to itself, so equality could not test this.
  EXPECT_TRUE(std::isnan(ZbiBuiltIn_RoundToSingle(std::nan(""))));
}

}  // namespace
