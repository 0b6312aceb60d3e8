/*
 * Runs VariantBinaryOperator and VariantUnaryOperator on operands built from Samples and compares
 * the outcome, a value or an error number, with what the operator rules call for. Table rows feed
 * parameterized tests: a binary row runs twice, with the result over the left operand and in a
 * cell of its own, and a unary row runs in place. The separate tests set up what a row can't
 * express: text comparison, types outside the table, a sweep over all pairs of sample types, and
 * constant folding. The operators consume their operands on success and on error alike, so a test
 * clears at most the result cell.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "symbols/biobjectref.h"
#include "tests/values/value_test_fixture.h"
#include "tests/values/variant_samples.h"
#include "values/bivariant.h"
#include "values/bivarop.h"

namespace {

// Cy samples take the raw count of ten-thousandths, so Cy(15000) is 1.5 and this is about 9.22e14.
// That is why the table expects it to be less than R8(1e15), and why adding Cy(1) to it raises 6.
constexpr int64_t kCyMax = std::numeric_limits<int64_t>::max();
// The lowest count has no positive counterpart in 64 bits, so the unary table expects 6 from both
// Negate and Abs of it.
constexpr int64_t kCyMin = std::numeric_limits<int64_t>::min();

using VariantOperatorTest = ValueTest;

// One row of the binary table. The expected Sample names a type as well as a value, because
// results widen when they don't fit: I2(32767) + I2(1) is I4(32768), I4(2147483647) + I4(1) is
// R8(2147483648.0), and two R4(3e38f) add up to an R8. With no wider type left, as for R8(1e308) +
// R8(1e308), the row expects error 6.
struct BinaryCase {
  int32_t code;
  Sample left, right;
  Outcome expected;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// BinaryCase. Without it a failing row would be shown as raw bytes instead of its code and
// operands.
void PrintTo(const BinaryCase& c, std::ostream* out) {
  *out << "code " << c.code << " (" << Describe(c.left) << ", " << Describe(c.right) << ") -> ";
  PrintTo(c.expected, out);
}

// Runs the operator with the result in the left operand's cell, as the
// evaluator does, or in a Variant of its own.
void ExpectBinary(const BinaryCase& c, bool resultInLeft) {
  // The two operands belong to the operator once it is called; nothing here clears them afterwards
  // except where left doubles as the result.
  VARIANT left = Make(c.left), right = Make(c.right), own;
  // The result cell must hold a valid type before the call, since it is read and cleared
  // afterwards even when the operator raises an error.
  VariantInit(&own);
  // With resultInLeft the result and the left operand are the same cell, so the operator has to
  // finish reading the left value before it writes.
  VARIANT* result = resultInLeft ? &left : &own;
  // RaisedBy turns a raised error into its number and gives 0 when the call returns normally,
  // which is what the tests of error below rely on.
  int32_t error = RaisedBy([&] { VariantBinaryOperator(c.code, result, &left, &right); });
  EXPECT_EQ(error, c.expected.error);
  // Branches on the error that came, not on the expected one, so a row with the wrong outcome
  // still has its result cell checked for consistency. After an error the result must be Empty,
  // even where it held the left operand before.
  if (error) {
    EXPECT_EQ(result->vt, VT_EMPTY);
  } else {
    EXPECT_TRUE(Matches(*result, c.expected.value)) << "gave " << Describe(*result);
  }
  EXPECT_EQ(right.vt, VT_EMPTY);  // operands are consumed
  // Only when the result lies apart can the left cell be expected Empty; otherwise it now holds
  // the result.
  if (!resultInLeft) {
    EXPECT_EQ(left.vt, VT_EMPTY);
  }
  // A result may own memory, as the String "53" from "5" + "3" does, and has to be released before
  // the cell goes out of scope.
  ClearVariant(result);
}

// Joins the value fixture to the row parameter. WithParamInterface is the mixin for this, as the
// testing::Test base already comes through ValueTest.
class BinaryOperatorTest : public ValueTest, public testing::WithParamInterface<BinaryCase> {};

// Here a result written too early would destroy the left operand before it is used.
TEST_P(BinaryOperatorTest, ResultInTheLeftCell) { ExpectBinary(GetParam(), true); }
// Here a left operand that is not released shows up, since no result overwrites it.
TEST_P(BinaryOperatorTest, ResultApart) { ExpectBinary(GetParam(), false); }

// Every operator against every operand class, in the order of the rules.
const BinaryCase kBinaryCases[] = {
    // Errors.
    {VarOpAdd, Err(1), I2(1), Raises(13)},
    {VarOpAdd, I2(1), Err(1), Raises(13)},
    {VarOpAdd, Err(1), Err(1), Raises(13)},
    {VarOpLess, Err(1), Err(2), Gives(I2(-1))},
    {VarOpEqual, Err(3), Err(3), Gives(I2(-1))},
    {VarOpLess, Err(1), I2(2), Raises(13)},
    {VarOpOr, Null(), Err(1), Raises(13)},
    // Null on the left.
    {VarOpAdd, Null(), I2(1), Gives(Null())},
    {VarOpLess, Null(), I2(1), Gives(Null())},
    {VarOpEqual, Null(), Null(), Gives(Null())},
    {VarOpXor, Null(), I4(1), Gives(Null())},
    {VarOpEqv, Null(), Str(u"x"), Gives(Null())},
    {VarOpAnd, Null(), Empty(), Gives(I4(0))},
    {VarOpAnd, Null(), I2(5), Gives(Null())},
    {VarOpAnd, Null(), R8(5.5), Gives(Null())},
    {VarOpAnd, Null(), R8(3e9), Raises(6)},
    {VarOpAnd, Null(), Cy(kCyMax), Raises(6)},
    {VarOpOr, Null(), I2(5), Gives(I4(5))},
    {VarOpOr, Null(), R8(2.5), Gives(I4(2))},
    {VarOpOr, Null(), Dt(3), Gives(I4(3))},
    {VarOpOr, Null(), Cy(35000), Gives(I4(4))},
    {VarOpOr, Null(), R4(3e9f), Raises(6)},
    {VarOpOr, Null(), Str(u"7"), Gives(I4(7))},
    {VarOpOr, Null(), Str(u"x"), Raises(13)},
    {VarOpOr, Null(), Empty(), Gives(Null())},
    {VarOpOr, Null(), Bool(true), Gives(Null())},
    {VarOpImp, Null(), I2(0), Gives(I4(-1))},
    {VarOpImp, Null(), R8(1e10), Raises(6)},
    {VarOpImp, Null(), Empty(), Gives(Null())},
    // Null on the right.
    {VarOpMultiply, I4(2), Null(), Gives(Null())},
    {VarOpGreater, Str(u"a"), Null(), Gives(Null())},
    {VarOpAnd, Empty(), Null(), Gives(I4(0))},
    {VarOpAnd, I2(5), Null(), Gives(Null())},
    {VarOpAnd, R4(1.5f), Null(), Gives(Null())},
    {VarOpAnd, Cy(kCyMax), Null(), Raises(6)},
    {VarOpOr, I2(5), Null(), Gives(I4(5))},
    {VarOpOr, Str(u"9"), Null(), Gives(I4(9))},
    {VarOpOr, Empty(), Null(), Gives(Null())},
    {VarOpImp, Empty(), Null(), Gives(I4(-1))},
    {VarOpImp, I2(5), Null(), Gives(I4(-6))},
    {VarOpImp, R8(1e10), Null(), Raises(6)},
    {VarOpImp, Str(u"1"), Null(), Gives(Null())},
    // Both Empty, under every code.
    {VarOpAdd, Empty(), Empty(), Gives(I2(0))},
    {VarOpSubtract, Empty(), Empty(), Gives(I2(0))},
    {VarOpMultiply, Empty(), Empty(), Gives(I2(0))},
    {VarOpAnd, Empty(), Empty(), Gives(I4(0))},
    {VarOpOr, Empty(), Empty(), Gives(I4(0))},
    {VarOpXor, Empty(), Empty(), Gives(I2(0))},
    {VarOpEqv, Empty(), Empty(), Gives(I2(-1))},
    {VarOpImp, Empty(), Empty(), Gives(I2(-1))},
    {VarOpLess, Empty(), Empty(), Gives(I2(0))},
    {VarOpLessEqual, Empty(), Empty(), Gives(I2(-1))},
    {VarOpGreater, Empty(), Empty(), Gives(I2(0))},
    {VarOpGreaterEqual, Empty(), Empty(), Gives(I2(-1))},
    {VarOpEqual, Empty(), Empty(), Gives(I2(-1))},
    {VarOpNotEqual, Empty(), Empty(), Gives(I2(0))},
    // And with Empty and a whole number.
    {VarOpAnd, Empty(), I2(5), Gives(I4(0))},
    {VarOpAnd, I4(5), Empty(), Gives(I4(0))},
    {VarOpAnd, Bool(true), Empty(), Gives(I4(0))},
    {VarOpAnd, Empty(), Bool(true), Raises(51)},
    // One side Empty becomes a zero of the other side's type.
    {VarOpAdd, Empty(), I2(5), Gives(I2(5))},
    {VarOpSubtract, Empty(), I4(5), Gives(I4(-5))},
    {VarOpAdd, Empty(), Str(u"5"), Gives(Str(u"5"))},
    {VarOpLess, Empty(), Str(u"a"), Gives(I2(-1))},
    {VarOpAdd, Empty(), Dt(2), Gives(Dt(2))},
    {VarOpMultiply, R8(2), Empty(), Gives(R8(0))},
    {VarOpOr, Cy(10000), Empty(), Gives(I4(1))},
    {VarOpAdd, Empty(), Of(VT_DISPATCH), Raises(13)},
    {VarOpAdd, Of(VT_UNKNOWN), Empty(), Raises(13)},
    {VarOpAdd, Empty(), Bool(true), Raises(51)},
    // Dispatch, Variant and Unknown.
    {VarOpAdd, Of(VT_DISPATCH), I2(1), Raises(13)},
    {VarOpEqual, Of(VT_UNKNOWN), Of(VT_UNKNOWN), Raises(13)},
    {VarOpAdd, Of(VT_VARIANT), Str(u"a"), Raises(13)},
    {VarOpOr, Bool(true), Of(VT_DISPATCH), Raises(13)},
    // Booleans never reach an operator from Variant loads.
    {VarOpAdd, Bool(true), I2(1), Raises(51)},
    {VarOpEqual, Bool(true), Bool(true), Raises(51)},
    {VarOpAdd, Bool(true), Str(u"1"), Raises(51)},
    {VarOpAdd, Str(u"x"), Bool(true), Raises(13)},
    // A String with a number.
    {VarOpAdd, Str(u"5"), I2(3), Gives(I2(8))},
    {VarOpSubtract, I2(10), Str(u"2.5"), Gives(R8(7.5))},
    {VarOpAdd, Str(u"1.5"), Cy(10000), Gives(Cy(25000))},
    {VarOpSubtract, Cy(50000), Str(u"1.25"), Gives(Cy(37500))},
    {VarOpAdd, Str(u"1e1"), Cy(0), Raises(13)},
    {VarOpMultiply, Str(u"2"), Cy(15000), Gives(Cy(30000))},
    {VarOpAnd, Str(u"6"), I2(3), Gives(I4(2))},
    {VarOpAdd, Str(u"x"), I2(1), Raises(13)},
    {VarOpLess, Str(u"1"), I2(1000), Gives(I2(0))},
    {VarOpGreater, Str(u"1"), I2(1000), Gives(I2(-1))},
    {VarOpGreaterEqual, Str(u"a"), R8(1), Gives(I2(-1))},
    {VarOpEqual, Str(u"1000"), I2(1000), Gives(I2(0))},
    {VarOpNotEqual, Str(u"1000"), I2(1000), Gives(I2(-1))},
    {VarOpLess, I2(1000), Str(u"1"), Gives(I2(-1))},
    {VarOpLessEqual, Cy(1), Str(u"1"), Gives(I2(-1))},
    {VarOpGreater, I2(1000), Str(u"1"), Gives(I2(0))},
    {VarOpEqual, Str(u"1/2/2000"), Dt(36527), Gives(I2(-1))},
    {VarOpLess, Dt(36526), Str(u"1/2/2000"), Gives(I2(-1))},
    {VarOpGreater, Str(u"nope"), Dt(1e6), Gives(I2(-1))},
    // Two Strings.
    {VarOpAdd, Str(u"5"), Str(u"3"), Gives(Str(u"53"))},
    {VarOpSubtract, Str(u"5"), Str(u"3"), Gives(I2(2))},
    {VarOpMultiply, Str(u"x"), Str(u"3"), Raises(13)},
    {VarOpLess, Str(u"ab"), Str(u"B"), Gives(I2(0))},
    {VarOpLess, Str(u"ab"), Str(u"abc"), Gives(I2(-1))},
    {VarOpEqual, Str(u""), Str(u""), Gives(I2(-1))},
    {VarOpGreater, Str(u"\u00e9"), Str(u"z"), Gives(I2(-1))},
    // Add and Subtract.
    {VarOpAdd, I2(32767), I2(1), Gives(I4(32768))},
    {VarOpSubtract, I2(-32768), I2(1), Gives(I4(-32769))},
    {VarOpAdd, I2(1), I4(2), Gives(I4(3))},
    {VarOpAdd, I4(2147483647), I4(1), Gives(R8(2147483648.0))},
    {VarOpSubtract, I4(INT_MIN), I2(1), Gives(R8(-2147483649.0))},
    {VarOpAdd, R4(1.5f), I2(1), Gives(R4(2.5f))},
    {VarOpAdd, R4(3e38f), R4(3e38f), Gives(R8(double(3e38f) * 2))},
    {VarOpSubtract, R4(1e-38f), R4(9e-39f), Gives(R8(double(1e-38f) - double(9e-39f)))},
    {VarOpAdd, I4(1), R4(0.5f), Gives(R8(1.5))},
    {VarOpAdd, I2(1), R8(0.5), Gives(R8(1.5))},
    {VarOpAdd, Dt(10), I2(1), Gives(Dt(11))},
    {VarOpSubtract, Dt(10), Dt(4), Gives(Dt(6))},
    {VarOpAdd, R8(1e308), R8(1e308), Raises(6)},
    {VarOpSubtract, R8(1e-308), R8(9.9e-309), Raises(8)},
    {VarOpAdd, Cy(15000), I2(1), Gives(Cy(25000))},
    {VarOpAdd, R8(0.00005), Cy(0), Gives(Cy(1))},
    {VarOpAdd, Cy(kCyMax), Cy(1), Raises(6)},
    {VarOpAdd, R8(1e20), Cy(0), Raises(6)},
    {VarOpAdd, Dt(1), Cy(5000), Gives(Dt(1.5))},
    {VarOpSubtract, Cy(5000), Dt(1), Gives(Dt(-0.5))},
    // Multiply.
    {VarOpMultiply, I2(200), I2(200), Gives(I4(40000))},
    {VarOpMultiply, I4(65536), I4(65536), Gives(R8(4294967296.0))},
    {VarOpMultiply, R4(3e38f), R4(10), Gives(R8(double(3e38f) * 10))},
    {VarOpMultiply, R4(1e-30f), R4(1e-10f), Gives(R8(double(1e-30f) * double(1e-10f)))},
    {VarOpMultiply, I2(3), R4(0.5f), Gives(R4(1.5f))},
    {VarOpMultiply, I4(2), R4(1.5f), Gives(R8(3))},
    {VarOpMultiply, Dt(2), I2(2), Gives(R8(4))},
    {VarOpMultiply, R8(1e308), R8(10), Raises(6)},
    {VarOpMultiply, R8(1e-200), R8(1e-120), Raises(8)},
    {VarOpMultiply, I2(3), Cy(15000), Gives(Cy(45000))},
    {VarOpMultiply, Cy(15000), Cy(20000), Gives(Cy(30000))},
    {VarOpMultiply, R4(2), Cy(15000), Gives(R8(3))},
    {VarOpMultiply, Cy(kCyMax), I2(2), Raises(6)},
    // The bitwise operators.
    {VarOpAnd, I2(12), I4(10), Gives(I4(8))},
    {VarOpOr, R8(2.5), I2(1), Gives(I4(3))},
    {VarOpXor, R4(3.5f), I2(0), Gives(I4(4))},
    {VarOpEqv, I2(0), I2(0), Gives(I4(-1))},
    {VarOpImp, I2(0), I2(0), Gives(I4(-1))},
    {VarOpImp, I4(-1), I4(0), Gives(I4(0))},
    {VarOpAnd, Dt(3), I2(1), Gives(I4(1))},
    {VarOpAnd, Cy(25000), I2(3), Gives(I4(2))},
    {VarOpOr, R8(-2147483648.0), I2(0), Gives(I4(INT_MIN))},
    {VarOpAnd, R4(2147483648.0f), I2(1), Raises(6)},
    {VarOpAnd, R8(2147483647.5), I2(1), Raises(6)},
    {VarOpAnd, Cy(21474836475000), I2(1), Raises(6)},
    // Comparisons of numbers.
    {VarOpLess, I2(1), I4(2), Gives(I2(-1))},
    {VarOpEqual, I2(3), R4(3), Gives(I2(-1))},
    {VarOpEqual, R4(0.1f), R8(0.1), Gives(I2(-1))},
    {VarOpEqual, R8(0.1), R4(0.1f), Gives(I2(-1))},
    {VarOpGreater, I4(16777217), R4(16777216.0f), Gives(I2(-1))},
    {VarOpEqual, Cy(10000), I2(1), Gives(I2(-1))},
    {VarOpLess, Cy(kCyMax), R8(1e15), Gives(I2(-1))},
    {VarOpGreater, Cy(kCyMin), R8(-1e15), Gives(I2(-1))},
    {VarOpLess, R8(-1e15), Cy(kCyMin), Gives(I2(-1))},
    {VarOpEqual, Cy(15000), R8(1.5), Gives(I2(-1))},
    {VarOpEqual, R8(0.00005), Cy(1), Gives(I2(-1))},
    {VarOpLessEqual, Dt(1), I2(2), Gives(I2(-1))},
    {VarOpNotEqual, Dt(2), R8(2), Gives(I2(0))},
};

// Test names end in the row's index, so a row put in the middle renumbers those after it. The
// bitwise rows pin down rounding to Long with halves going to even: R8(2.5) Or 1 is 2 Or 1 = 3,
// R4(3.5f) Xor 0 is 4, and Cy(25000) And 3 is 2 And 3 = 2. At the upper limit R8(2147483647.5)
// rounds to 2147483648, which no Long holds, so it raises 6.
INSTANTIATE_TEST_SUITE_P(Rules, BinaryOperatorTest, testing::ValuesIn(kBinaryCases));

// One row of the unary table; row is the operator code handed to VariantUnaryOperator, and the
// operand serves as the result cell too.
struct UnaryCase {
  int32_t row;
  Sample operand;
  Outcome expected;
};

// Needed beside the type for the same lookup as the binary overload.
void PrintTo(const UnaryCase& c, std::ostream* out) {
  *out << "row " << c.row << " (" << Describe(c.operand) << ") -> ";
  PrintTo(c.expected, out);
}

class UnaryOperatorTest : public ValueTest, public testing::WithParamInterface<UnaryCase> {};

// The operand's cell doubles as the result, so there is no separate check that the operand was
// consumed: after an error the cell must be Empty, and otherwise it must hold the result alone.
TEST_P(UnaryOperatorTest, InPlace) {
  const UnaryCase& c = GetParam();
  VARIANT v = Make(c.operand);
  // Source and result are the same pointer, so a String operand must be converted before its cell
  // is overwritten.
  int32_t error = RaisedBy([&] { VariantUnaryOperator(c.row, &v, &v); });
  EXPECT_EQ(error, c.expected.error);
  if (error) {
    EXPECT_EQ(v.vt, VT_EMPTY);
  } else {
    EXPECT_TRUE(Matches(v, c.expected.value)) << "gave " << Describe(v);
  }
  // Releases whatever the operator left; after an error the cell is expected to be Empty already.
  ClearVariant(&v);
}

// Negate and Abs widen where the positive value doesn't fit: I2(-32768) gives I4(32768) and
// I4(INT_MIN) gives R8(2147483648.0). A Date comes out as an R8. Not works on a Long rounded half
// to even: R4(2.5f) becomes 2 and gives -3, and Cy(15000), which is 1.5, also becomes 2 and gives
// -3. True counts as -1, so Negate gives 1 and Not gives 0. Null passes through Negate, Abs and
// Not, but Sign raises 94 for it.
const UnaryCase kUnaryCases[] = {
    {VarOpNegate, Empty(), Gives(I2(0))},
    {VarOpNegate, Null(), Gives(Null())},
    {VarOpNegate, I2(5), Gives(I2(-5))},
    {VarOpNegate, I2(-32768), Gives(I4(32768))},
    {VarOpNegate, I4(INT_MIN), Gives(R8(2147483648.0))},
    {VarOpNegate, R4(1.5f), Gives(R4(-1.5f))},
    {VarOpNegate, R8(2), Gives(R8(-2))},
    {VarOpNegate, Dt(2), Gives(R8(-2))},
    {VarOpNegate, Cy(15000), Gives(Cy(-15000))},
    {VarOpNegate, Cy(kCyMin), Raises(6)},
    {VarOpNegate, Str(u"5"), Gives(I2(-5))},
    {VarOpNegate, Str(u"x"), Raises(13)},
    {VarOpNegate, Bool(true), Gives(I2(1))},
    {VarOpNegate, Of(VT_DISPATCH), Raises(13)},
    {VarOpNegate, Err(5), Raises(13)},
    {VarOpSign, Empty(), Gives(I2(0))},
    {VarOpSign, Null(), Raises(94)},
    {VarOpSign, I2(-5), Gives(I2(-1))},
    {VarOpSign, I4(0), Gives(I2(0))},
    {VarOpSign, R4(-0.0f), Gives(I2(0))},
    {VarOpSign, R8(2), Gives(I2(1))},
    {VarOpSign, Dt(-1), Gives(I2(-1))},
    {VarOpSign, Cy(-1), Gives(I2(-1))},
    {VarOpSign, Str(u"-3"), Gives(I2(-1))},
    {VarOpSign, Bool(true), Gives(I2(-1))},
    {VarOpSign, Of(VT_UNKNOWN), Raises(13)},
    {VarOpAbs, Empty(), Gives(I2(0))},
    {VarOpAbs, Null(), Gives(Null())},
    {VarOpAbs, I2(-32768), Gives(I4(32768))},
    {VarOpAbs, I2(5), Gives(I2(5))},
    {VarOpAbs, I4(-5), Gives(I4(5))},
    {VarOpAbs, R4(-1.5f), Gives(R4(1.5f))},
    {VarOpAbs, R8(-2), Gives(R8(2))},
    {VarOpAbs, Dt(3), Gives(R8(3))},
    {VarOpAbs, Cy(-15000), Gives(Cy(15000))},
    {VarOpAbs, Cy(kCyMin), Raises(6)},
    {VarOpAbs, Str(u"-2.5"), Gives(R8(2.5))},
    {VarOpAbs, Bool(true), Gives(I2(1))},
    {VarOpAbs, Of(VT_VARIANT), Raises(13)},
    {VarOpNot, Empty(), Gives(I4(-1))},
    {VarOpNot, Null(), Gives(Null())},
    {VarOpNot, I2(0), Gives(I4(-1))},
    {VarOpNot, I4(5), Gives(I4(-6))},
    {VarOpNot, R4(2.5f), Gives(I4(-3))},
    {VarOpNot, R4(2147483648.0f), Raises(6)},
    {VarOpNot, R8(3e9), Raises(6)},
    {VarOpNot, Cy(15000), Gives(I4(-3))},
    {VarOpNot, Dt(1), Gives(I4(-2))},
    {VarOpNot, Str(u"1"), Gives(I4(-2))},
    {VarOpNot, Bool(true), Gives(I4(0))},
    {VarOpNot, Err(1), Raises(13)},
};

INSTANTIATE_TEST_SUITE_P(Rows, UnaryOperatorTest, testing::ValuesIn(kUnaryCases));

TEST_F(VariantOperatorTest, CompareTextIgnoresCase) {
  // Switches String comparison from code units to text. The table's rows run without it and expect
  // "ab" < "B" to be false, because 'a' (0x61) is above 'B' (0x42).
  compareText = true;
  // Comparisons give -1 for true and 0 for false: ignoring case, "ab" sorts before "B", and the
  // two are not equal.
  for (auto [code, expected] : {std::pair{VarOpLess, -1}, std::pair{VarOpEqual, 0}}) {
    VARIANT left = Make(Str(u"ab")), right = Make(Str(u"B"));
    // The Strings are consumed and left then holds an Integer, which owns nothing, so the loop
    // needs no clearing.
    VariantBinaryOperator(code, &left, &left, &right);
    EXPECT_TRUE(Matches(left, I2(static_cast<int16_t>(expected)))) << Describe(left);
  }
  // Strings that differ in case alone must compare equal, not merely sort next to each other.
  VARIANT left = Make(Str(u"ABC")), right = Make(Str(u"abc"));
  VariantBinaryOperator(VarOpEqual, &left, &left, &right);
  EXPECT_TRUE(Matches(left, I2(-1)));
}

// Types outside the table never index it: an object reference raises 13,
// any other 51; the operands are still consumed.
TEST_F(VariantOperatorTest, TypesOutsideTheTable) {
  ObjectRef ref{};
  // Two references, one for each cell that will hold ref: the Add below has to release the first
  // and the Not further down the second.
  ref.count = 2;
  VARIANT object;
  VariantInit(&object);
  object.vt = VT_OBJECTREF;
  object.byref = &ref;
  VARIANT number = Make(I2(1));
  EXPECT_EQ(RaisedBy([&] { VariantBinaryOperator(VarOpAdd, &object, &object, &number); }), 13);
  // One reference is gone although the operator raised an error, and the one kept for object2
  // remains.
  EXPECT_EQ(ref.count, 1u);
  EXPECT_EQ(object.vt, VT_EMPTY);
  EXPECT_EQ(number.vt, VT_EMPTY);

  VARIANT byReference;
  VariantInit(&byReference);
  // ref serves here just as a valid address. The cell holds no reference on it, so the count must
  // not change, which the final check for 0 confirms.
  byReference.vt = VT_BYREF | VT_I4;
  byReference.byref = &ref;
  VARIANT text = Make(Str(u"t"));
  // The String on the left is a good operand, yet it must be released although the right one is
  // refused.
  EXPECT_EQ(RaisedBy([&] { VariantBinaryOperator(VarOpEqual, &text, &text, &byReference); }), 51);
  VARIANT array = Make(I2(1));
  // The Integer cell owns nothing, so its type can be overwritten directly. The null array pointer
  // leaves no array to free when the operand is consumed.
  array.vt = VT_ARRAY | VT_I2;
  array.parray = nullptr;
  EXPECT_EQ(RaisedBy([&] { VariantUnaryOperator(VarOpNegate, &array, &array); }), 51);
  // Copies a cell that the Add has already emptied, so no reference is duplicated; the next two
  // lines then hand it the remaining one.
  VARIANT object2 = object;
  object2.vt = VT_OBJECTREF;
  object2.byref = &ref;
  EXPECT_EQ(RaisedBy([&] { VariantUnaryOperator(VarOpNot, &object2, &object2); }), 13);
  EXPECT_EQ(ref.count, 0u);

  VARIANT a = Make(I2(1)), b = Make(I2(1));
  // The types are plain Integers here, so 51 can come only from the code: neither 14 nor, in the
  // next call, 4 names an operator.
  EXPECT_EQ(RaisedBy([&] { VariantBinaryOperator(14, &a, &a, &b); }), 51);
  EXPECT_EQ(RaisedBy([&] { VariantUnaryOperator(4, &a, &a); }), 51);
}

// Every code with every pair of types: a value of a table type or one of
// the described errors, and nothing leaked (the fixture checks).
TEST_F(VariantOperatorTest, EveryCodeWithEveryPairOfTypes) {
  // One or more values for each type of the table. Strings come twice because "7" converts to a
  // number while "text" raises 13 in arithmetic, and I4(70000) squared is 4900000000, past a Long.
  const Sample samples[] = {Empty(), Null(),  I2(3),           I4(70000),    R4(2.5f),
                            R8(-1.5), Cy(12345), Dt(2.25),     Str(u"7"),    Of(VT_DISPATCH),
                            Err(5),  Bool(true), Of(VT_VARIANT), Of(VT_UNKNOWN), Str(u"text")};
  // Counts on the operator codes being consecutive from VarOpAdd to VarOpNotEqual; a code placed
  // outside that range would not be swept.
  for (int32_t code = VarOpAdd; code <= VarOpNotEqual; ++code) {
    for (const Sample& l : samples) {
      for (const Sample& r : samples) {
        // Both operands are made anew for each call, since the call before consumed them.
        VARIANT left = Make(l), right = Make(r);
        int32_t error = RaisedBy([&] { VariantBinaryOperator(code, &left, &left, &right); });
        if (error) {
          // 8, the underflow error, is left out on purpose: no two of these samples combine to a
          // value that small.
          EXPECT_TRUE(error == 13 || error == 51 || error == 6) << code << " " << Describe(l)
                                                                << " " << Describe(r);
        } else {
          // VT_UNKNOWN is the highest type of the table, so this also rejects a result carrying
          // VT_BYREF or VT_ARRAY, whose bits lie far above it.
          EXPECT_LE(left.vt, VT_UNKNOWN);
        }
        // Adding two Strings leaves a new String here, which would otherwise count as a leak.
        ClearVariant(&left);
      }
    }
  }
}

// While constants are folded an arithmetic error only marks the folding
// as failed; the operator returns with its operands consumed.
TEST_F(VariantOperatorTest, FoldingRecordsArithmeticErrors) {
  // Puts the engine in compile mode for the rest of the test; outside it the same overflow raises
  // 6, as the table's R8(1e308) times R8(10) does.
  ZuEngineModeGuard compiling(EngineModeCompile);
  VARIANT left = Make(Str(u"1e308")), right = Make(R8(1e308));
  // Called without RaisedBy, as the call must return normally. The product would be 1e616, beyond
  // a Double's limit of about 1.8e308, and the String operand shows that owned memory is released
  // on this path too.
  VariantBinaryOperator(VarOpMultiply, &left, &left, &right);
  EXPECT_TRUE(foldingFailed);
  // This is also the result cell: a failed folding leaves no value in it.
  EXPECT_EQ(left.vt, VT_EMPTY);
  EXPECT_EQ(right.vt, VT_EMPTY);
}

}  // namespace
