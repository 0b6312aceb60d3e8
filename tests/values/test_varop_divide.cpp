#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>

#include "tests/values/value_test_fixture.h"
#include "tests/values/variant_samples.h"
#include "values/bivariant.h"
#include "values/bivarop.h"

namespace {

using BinaryRoutine = void (*)(VARIANT*, VARIANT*, VARIANT*);

struct DivisionCase {
  const char* op;
  Sample left, right;
  Outcome expected;
};

// GoogleTest finds this overload by argument lookup and uses it to show the row of a failing case.
void PrintTo(const DivisionCase& c, std::ostream* out) {
  *out << Describe(c.left) << " " << c.op << " " << Describe(c.right) << " -> ";
  // The PrintTo functions of this namespace hide the global ones from ordinary lookup; the call
  // still works because Outcome is a global type and brings its overload in.
  PrintTo(c.expected, out);
}

// Any name not matched above the last line selects integer division, so a new operator needs a
// branch of its own here.
BinaryRoutine RoutineOf(const std::string& op) {
  if (op == "^") return VariantPower;
  if (op == "/") return VariantDivide;
  if (op == "Mod") return VariantMod;
  return VariantIntegerDivide;  // "\"
}

class DivisionTest : public ValueTest, public testing::WithParamInterface<DivisionCase> {};

TEST_P(DivisionTest, ResultInTheLeftCell) {
  const DivisionCase& c = GetParam();
  VARIANT left = Make(c.left), right = Make(c.right);
  // The left Variant is passed twice, as an operand and as the place of the result, so a routine
  // must not overwrite it before reading it.
  int32_t error = RaisedBy([&] { RoutineOf(c.op)(&left, &left, &right); });
  EXPECT_EQ(error, c.expected.error);
  if (error) {
    // A failed operation has to leave no stale operand behind in the result cell.
    EXPECT_EQ(left.vt, VT_EMPTY);
  } else {
    EXPECT_TRUE(Matches(left, c.expected.value)) << "gave " << Describe(left);
  }
  // The right operand is consumed on success and failure alike, which is why only the left one is
  // cleared below.
  EXPECT_EQ(right.vt, VT_EMPTY);
  ClearVariant(&left);
}

Sample ObjectSample() { return Of(VT_OBJECTREF); }  // no record behind it

// This value raises 6 when ^ or / converts it. The rows pair it with a String on either side, so a
// BSTR that is not released on that path shows up as a leak.
constexpr int64_t kCurrencyMin = std::numeric_limits<int64_t>::min();

// "&H" and 300 hexadecimal digits: a number beyond the Double range.
const char16_t* HugeHexText() {
  // Static because a Sample keeps just the pointer and the table below outlives this call. The
  // digits come to about 2 to the power 1200, while a Double ends near 2 to the power 1024.
  static const std::u16string text = u"&H" + std::u16string(300, u'F');
  return text.c_str();
}

const DivisionCase kDivisionCases[] = {
    {"^", I2(2), I2(10), Gives(R8(1024))},
    {"^", Null(), I2(2), Gives(Null())},
    {"^", I2(2), Null(), Gives(Null())},
    {"^", Empty(), Empty(), Gives(R8(1))},
    {"^", I2(0), I2(-1), Raises(5)},
    {"^", R8(-8), R8(1.0 / 3), Raises(5)},
    {"^", R8(-8), I2(3), Gives(R8(-512))},
    {"^", Str(u"2"), I2(3), Gives(R8(8))},
    {"^", Bool(true), I2(2), Gives(R8(1))},
    {"^", Cy(25000), I2(2), Gives(R8(6.25))},
    {"^", Dt(2), R4(2), Gives(R8(4))},
    {"^", R8(10), R8(400), Raises(6)},
    {"^", Of(VT_DISPATCH), I2(1), Raises(13)},
    {"^", I2(1), Err(1), Raises(13)},
    {"^", Str(u"x"), I2(1), Raises(13)},
    {"^", ObjectSample(), I2(1), Raises(13)},
    {"^", Cy(kCurrencyMin), Str(u"2"), Raises(6)},  // both operands cleared
    {"^", Str(u"2"), Cy(kCurrencyMin), Raises(6)},
    {"^", Str(HugeHexText()), I2(1), Raises(6)},
    {"/", I2(3), I2(2), Gives(R4(1.5f))},
    {"/", I2(1), I2(0), Raises(11)},
    {"/", I2(0), I2(0), Raises(6)},
    {"/", Empty(), Empty(), Raises(6)},
    {"/", I4(3), I4(2), Gives(R8(1.5))},
    {"/", R4(1), R4(3), Gives(R4(1.0f / 3))},
    {"/", I2(1), R4(1e-38f), Gives(R4(static_cast<float>(1 / double(1e-38f))))},
    {"/", R4(3e38f), R4(0.5f), Gives(R8(double(3e38f) / 0.5))},
    {"/", R8(1e308), R8(1e-10), Raises(6)},
    {"/", R8(1e-308), R8(1e10), Raises(8)},
    {"/", Null(), I2(0), Gives(Null())},
    {"/", Str(u"3"), I2(2), Gives(R8(1.5))},
    {"/", Cy(15000), I2(2), Gives(R8(0.75))},
    {"/", Cy(kCurrencyMin), Str(u"2"), Raises(6)},
    {"/", Str(u"4"), Cy(kCurrencyMin), Raises(6)},
    {"/", Str(HugeHexText()), I2(1), Raises(6)},
    {"/", R8(std::numeric_limits<double>::infinity()), I2(1), Raises(6)},
    {"Mod", R8(7.6), I2(2), Gives(I4(1))},
    {"\\", R8(7.6), I2(2), Gives(I4(3))},
    {"\\", R8(-7.6), I2(2), Gives(I4(-3))},
    {"\\", R4(-7.6f), I2(2), Gives(I4(-3))},
    {"\\", Str(u"7.6"), I2(2), Gives(I4(3))},
    {"/", Dt(3), I2(2), Gives(R8(1.5))},
    {"/", Of(VT_UNKNOWN), I2(2), Raises(13)},
    {"Mod", I2(7), I2(-1), Gives(I2(0))},
    {"Mod", I2(7), I2(0), Raises(11)},
    {"Mod", I2(-7), I2(2), Gives(I2(-1))},
    {"Mod", I2(-32768), I2(-1), Gives(I2(0))},
    {"Mod", I4(INT_MIN), I2(-1), Gives(I4(0))},
    {"Mod", I4(7), I2(3), Gives(I4(1))},
    {"Mod", R8(7.9), I2(3), Gives(I4(1))},
    {"Mod", R8(7.5), I2(3), Gives(I4(1))},
    {"Mod", R8(6.5), I2(4), Gives(I4(2))},
    {"Mod", I2(7), R4(2.5f), Gives(I4(1))},
    {"Mod", Cy(75000), I2(3), Gives(I4(2))},
    {"Mod", Str(u"10"), I2(4), Gives(I2(2))},
    {"Mod", Empty(), I2(3), Gives(I2(0))},
    {"Mod", Bool(true), I2(2), Gives(I2(-1))},
    {"Mod", Null(), Of(VT_DISPATCH), Gives(Null())},
    {"Mod", R8(3e9), I2(2), Raises(6)},
    {"Mod", Of(VT_VARIANT), I2(2), Raises(13)},
    {"\\", I2(-32768), I2(-1), Gives(I4(32768))},
    {"\\", I4(INT_MIN), I2(-1), Raises(6)},
    {"\\", I2(7), I2(2), Gives(I2(3))},
    {"\\", I2(-7), I2(2), Gives(I2(-3))},
    {"\\", I4(7), I2(0), Raises(11)},
    {"\\", R8(7.9), R8(2.1), Gives(I4(3))},
    {"\\", R8(-7.5), I2(2), Gives(I4(-3))},
    {"\\", Dt(2.5), I2(1), Gives(I4(2))},
    {"\\", Empty(), I2(1), Gives(I2(0))},
    {"\\", Cy(std::numeric_limits<int64_t>::max()), I2(1), Raises(6)},
};

// Without a name generator the cases are numbered by position, so a row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Operators, DivisionTest, testing::ValuesIn(kDivisionCases));

struct InPlaceCase {
  const char* op;
  Sample operand;
  Outcome expected;
};

void PrintTo(const InPlaceCase& c, std::ostream* out) {
  *out << c.op << "(" << Describe(c.operand) << ") -> ";
  PrintTo(c.expected, out);
}

class RoundingTest : public ValueTest, public testing::WithParamInterface<InPlaceCase> {};

TEST_P(RoundingTest, InPlace) {
  const InPlaceCase& c = GetParam();
  std::string op = c.op;
  // Any name but Int and Fix selects rounding.
  void (*routine)(VARIANT*) =
      op == "Int" ? VariantInt : op == "Fix" ? VariantFix : VariantRoundToInteger;
  VARIANT v = Make(c.operand);
  EXPECT_EQ(RaisedBy([&] { routine(&v); }), c.expected.error);
  // After an error the content of v is left unchecked; it is still cleared below.
  if (!c.expected.error) {
    EXPECT_TRUE(Matches(v, c.expected.value)) << "gave " << Describe(v);
  }
  ClearVariant(&v);
}

// Int goes down and Fix toward zero: -2.5 gives -3 and -2. Round takes ties to even, so 2.5 gives
// 2 and 3.5 gives 4. Int and Fix keep a Date a Date, whereas Round turns it into a Double; Round
// also turns an Error into a Long where Int raises 13. Strings come out as Doubles.
const InPlaceCase kRoundingCases[] = {
    {"Int", Null(), Gives(Null())},
    {"Int", Dt(2.5), Gives(Dt(2))},
    {"Int", Dt(-2.5), Gives(Dt(-3))},
    {"Int", R4(-1.5f), Gives(R4(-2))},
    {"Int", R8(2.7), Gives(R8(2))},
    {"Int", Cy(-15000), Gives(Cy(-20000))},
    {"Int", I2(5), Gives(I2(5))},
    {"Int", Str(u"2.5"), Gives(R8(2))},
    {"Int", Empty(), Gives(I2(0))},
    {"Int", Bool(true), Gives(I2(-1))},
    {"Int", Err(1), Raises(13)},
    {"Fix", Dt(-2.5), Gives(Dt(-2))},
    {"Fix", R4(-1.5f), Gives(R4(-1))},
    {"Fix", Cy(-15000), Gives(Cy(-10000))},
    {"Fix", Str(u"-2.5"), Gives(R8(-2))},
    {"Round", Null(), Gives(Null())},
    {"Round", Err(7), Gives(I4(7))},
    {"Round", R4(2.5f), Gives(R4(2))},
    {"Round", R8(3.5), Gives(R8(4))},
    {"Round", Cy(25000), Gives(Cy(20000))},
    {"Round", Cy(std::numeric_limits<int64_t>::min()), Raises(6)},
    {"Round", Str(u"2.5"), Gives(R8(2))},
    {"Round", Dt(2.5), Gives(R8(2))},
    {"Round", Empty(), Gives(I2(0))},
};

INSTANTIATE_TEST_SUITE_P(InPlace, RoundingTest, testing::ValuesIn(kRoundingCases));

}  // namespace
