/*
 * Checks the power operator and the bitwise Imp operator. The power cases run as a table in which
 * a row expects either a result or a raised error. A separate test covers compile mode, where a
 * failing power sets a flag instead of raising.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/values/value_test_fixture.h"
#include "values/bimath.h"

namespace {

using MathTest = ValueTest;

struct PowerCase {
  double x, y;
  // Zero means no error; otherwise the row's result field is not looked at.
  int32_t error;
  double result;
};

class PowerTest : public ValueTest, public testing::WithParamInterface<PowerCase> {};

TEST_P(PowerTest, ResultOrError) {
  const PowerCase& c = GetParam();
  double result = 0;
  EXPECT_EQ(RaisedBy([&] { result = CheckedPower(c.x, c.y); }), c.error);
  if (!c.error) {
    EXPECT_EQ(result, c.result);
  }
}

// Zero to a negative power and a negative base with a fractional exponent raise 5, while -8 to the
// whole power 3 is fine. Results too large for a Double raise 6 for either sign.
INSTANTIATE_TEST_SUITE_P(Cases, PowerTest,
                         testing::Values(PowerCase{0, 0, 0, 1}, PowerCase{-0.0, 0, 0, 1},
                                         PowerCase{0, 2, 0, 0}, PowerCase{0, -1, 5, 0},
                                         PowerCase{-0.0, -1, 5, 0}, PowerCase{-8, 1.0 / 3, 5, 0},
                                         PowerCase{-8, 3, 0, -512}, PowerCase{2, 0.5, 0, std::sqrt(2.0)},
                                         PowerCase{2, -2, 0, 0.25}, PowerCase{10, 400, 6, 0},
                                         PowerCase{-10, 401, 6, 0}));

TEST_F(MathTest, FoldingRecordsAPowerFailure) {
  // The guard puts the engine in compile mode for this scope, so the same call that raises 5 above
  // returns 0.
  ZuEngineModeGuard compiling(EngineModeCompile);
  EXPECT_EQ(CheckedPower(0, -1), 0);
  EXPECT_TRUE(foldingFailed);
}

TEST_F(MathTest, ImpSetsEachBitWhereTheLeftIsClearOrTheRightSet) {
  EXPECT_EQ(ImpBits(0, 0), -1);
  EXPECT_EQ(ImpBits(-1, 0), 0);
  // ~12 is -13, and -13 | 10 = -5.
  EXPECT_EQ(ImpBits(0b1100, 0b1010), ~0b1100 | 0b1010);
  EXPECT_EQ(ImpBits(-1, -1), -1);
}

}  // namespace
