/*
 * Pins the numeric built-ins at the edges of their domains, the truncation to a 32-bit integer,
 * and the exact output of the random generator. The domain checks are a table of routine, argument
 * and expected error number. The random draws depend on one generator state that each call
 * advances or reseeds, so their order matters, and the test resets that state before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "builtins_fixture.h"
#include "foundation/zutruncate.h"
#include "runtime/bimath_builtins.h"
#include "runtime/birandom.h"

namespace {

using MathBuiltInTest = BuiltInTest;

struct MathCase {
  double (*routine)(double);
  const char* name;
  double x;
  // 0 means that the routine must return normally, with a finite result.
  int32_t error;
};

TEST_F(MathBuiltInTest, ArgumentBounds) {
  // The limit of Exp is the logarithm of the largest double, about 709.7827128934, so the
  // arguments ending in 893 and 894 lie on either side of it. Sin, Cos and Tan raise 5 below their
  // range and 6 above it. The lower ends differ: Cos accepts -2147483648, Sin and Tan do not.
  const MathCase cases[] = {
      {ZbiBuiltIn_Exp, "Exp", 709.78, 0},
      {ZbiBuiltIn_Exp, "Exp", 709.782712893, 0},
      {ZbiBuiltIn_Exp, "Exp", 709.782712894, 6},
      {ZbiBuiltIn_Exp, "Exp", 710, 6},
      {ZbiBuiltIn_Log, "Log", 0, 5},
      {ZbiBuiltIn_Log, "Log", -1, 5},
      {ZbiBuiltIn_Log, "Log", 1e-300, 0},
      {ZbiBuiltIn_Sqr, "Sqr", -1e-300, 5},
      {ZbiBuiltIn_Sqr, "Sqr", 0, 0},
      {ZbiBuiltIn_Atn, "Atn", 1e308, 0},
      {ZbiBuiltIn_Cos, "Cos", -2147483648.0, 0},
      {ZbiBuiltIn_Cos, "Cos", -2147483649.0, 5},
      {ZbiBuiltIn_Cos, "Cos", 2147483647.0, 0},
      {ZbiBuiltIn_Cos, "Cos", 2147483647.5, 6},
      {ZbiBuiltIn_Sin, "Sin", -2147483648.0, 5},
      {ZbiBuiltIn_Sin, "Sin", -2147483647.5, 0},
      {ZbiBuiltIn_Sin, "Sin", 2147483648.0, 6},
      {ZbiBuiltIn_Tan, "Tan", -2147483648.0, 5},
      {ZbiBuiltIn_Tan, "Tan", 2147483647.0, 0},
      {ZbiBuiltIn_Tan, "Tan", 1e10, 6},
  };
  for (const MathCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.x));
    double result = 0;
    EXPECT_EQ(RaisedBy([&] { result = c.routine(c.x); }), c.error);
    if (c.error == 0) {
      EXPECT_TRUE(std::isfinite(result));
    }
  }
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Exp(1), std::exp(1.0));
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Atn(1) * 4, M_PI);
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Sqr(2.25), 1.5);
}

TEST(TruncateToInt32Test, OutOfRangeGivesTheLowestLong) {
  // The range applies to the truncated value: -2147483648.9 truncates to INT32_MIN, which still
  // fits, while -2147483649.0 does not. INT32_MIN is thus both a proper result and the answer for
  // everything out of range, NaN included.
  EXPECT_EQ(TruncateToInt32(-1.9), -1);
  EXPECT_EQ(TruncateToInt32(2147483647.9), 2147483647);
  EXPECT_EQ(TruncateToInt32(-2147483648.9), INT32_MIN);
  EXPECT_EQ(TruncateToInt32(2147483648.0), INT32_MIN);
  EXPECT_EQ(TruncateToInt32(-2147483649.0), INT32_MIN);
  EXPECT_EQ(TruncateToInt32(NAN), INT32_MIN);
  EXPECT_EQ(TruncateToInt32(INFINITY), INT32_MIN);
}

// The sequences are pinned: the generator is the ISO C example, seeded as
// Rnd and Randomize say, and each draw is (value + 1) / 32769.
TEST(RandomTest, SequencesArePinned) {
  ResetRandom();
  // An argument of 0 repeats the current draw, (16838 + 1) / 32769. The positive arguments after
  // it advance to 5758 and then 10113, whatever their size.
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Rnd(0), 16839 / 32769.0);
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Rnd(0), 16839 / 32769.0);
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Rnd(1), 0.17574536909884342);
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Rnd(5), 0.30864536604717874);

  ZbiBuiltIn_Randomize(42);
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Rnd(1), 0.5823186548262077);
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Rnd(1), 0.5198205621166346);
  ZbiBuiltIn_Randomize(-12345.5);  // |12345| + 0.5 x 10000
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Rnd(1), 0.976776831761726);
  ZbiBuiltIn_Randomize(3e9);  // beyond a Long: the seed's own 32 bits
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Rnd(1), 0.6512557600170893);
  // 3e9 and 4e9 must give different draws; seeds clipped to one value beyond the Long range would
  // give the same.
  ZbiBuiltIn_Randomize(4e9);
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Rnd(1), 0.2016845189050627);

  // A negative argument reseeds from its own value, so repeating it repeats the draw, and the next
  // positive argument goes on from there.
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Rnd(-1), 0.4861301840153804);
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Rnd(-1), 0.4861301840153804);
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Rnd(1), 0.13457841252403185);
  // This is 1 / 32769, a draw of 0 and so the smallest result the formula can give.
  EXPECT_DOUBLE_EQ(ZbiBuiltIn_Rnd(-1e300), 3.0516646830846227e-05);
  ResetRandom();
}

}  // namespace
