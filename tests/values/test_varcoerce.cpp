/*
 * Checks VariantChangeType by converting sample Variants and comparing a short text of the
 * outcome. Make builds the source from a Sample, the conversion fills a destination, and ShortOf
 * turns the HRESULT and destination into a string such as "l42" or "M", so one comparison covers
 * status, type and value. A matrix pairs the source samples with target types 0 to 13, and further
 * tests cover in-place conversion, refused types and rounding at the limits. Strings made on the
 * way must be released before the fixture's TearDown counts the live ones.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/values/value_test_fixture.h"
#include "tests/values/variant_samples.h"
#include "values/biformat_date.h"
#include "values/bivarcoerce.h"
#include "values/bivariant.h"

namespace {

using CoercionTest = ValueTest;

// A short form of a Variant for the matrix: E, N, i-3 (Integer), l (Long),
// f (Single), d (Double), c (Currency, raw), t (Date), s'text', b
// (Boolean), e (Error), D, V, U (Dispatch, Variant, Unknown).
std::string Short(const VARIANT& v) {
  // The stream keeps its default six significant digits, so Singles, Doubles and Dates are
  // compared only that closely: the largest Currency as a Double reads d9.22337e+14. Currency is
  // an integer here and prints in full.
  std::ostringstream out;
  switch (v.vt) {
    case VT_EMPTY: return "E";
    case VT_NULL: return "N";
    case VT_I2: out << 'i' << v.iVal; break;
    case VT_I4: out << 'l' << v.lVal; break;
    case VT_R4: out << 'f' << v.fltVal; break;
    case VT_R8: out << 'd' << v.dblVal; break;
    case VT_CY: out << 'c' << v.cyVal; break;
    case VT_DATE: out << 't' << v.date; break;
    case VT_BSTR: out << "s'" << Utf8Of(v.bstrVal, SysStringLen(v.bstrVal)) << "'"; break;
    case VT_BOOL: out << 'b' << v.boolVal; break;
    case VT_ERROR: out << 'e' << v.scode; break;
    case VT_DISPATCH: return "D";
    case VT_VARIANT: return "V";
    case VT_UNKNOWN: return "U";
    default: out << "vt" << v.vt;
  }
  return out.str();
}

// M: DISP_E_TYPEMISMATCH; O: DISP_E_OVERFLOW.
std::string ShortOf(HRESULT result, const VARIANT& v) {
  // On failure the destination is left out of the text; any status without a letter of its own
  // shows its number, which makes a mismatch readable.
  if (result == DISP_E_TYPEMISMATCH) return "M";
  if (result == DISP_E_OVERFLOW) return "O";
  if (result != S_OK) return "hr" + std::to_string(result);
  return Short(v);
}

// The position in targets is the target's VARTYPE number, so the order of the strings in a row
// carries meaning.
struct MatrixRow {
  Sample source;
  std::vector<std::string> targets;  // by target type 0 to 13
};

// Empty converts to the value types, Null to nothing but Null. Halves go to even on the way to
// integers: Cy(35000) is 3.5 and gives 4, 2.5 gives 2. Strings reach Date by a reading of their
// own: "12" is 12 as a number but 0.5 as a date, and "1/2/2000" is a date that the numeric targets
// refuse. The comma in "1,5e1" is skipped, giving 15e1, or 150. The lowest Currency overflows as
// Single, Double and Date, yet still converts to a String.
std::vector<MatrixRow> Matrix() {
  // Built with the library's own formatter instead of a fixed text. Matrix is called from the test
  // body, so this runs after SetUp has loaded the locale settings.
  std::string dateText = "s'" + FormatDateDefault(1.5, false) + "'";
  const char* M = "M";
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  //                 Empty Null  I2      I4        R4        R8         CY              Date       String          Disp Err Bool  Var Unk
  return {
      {Empty(),      {"E", M,   "i0",   "l0",     "f0",     "d0",      "c0",           "t0",      "s''",          M, M, "b0",  M, M}},
      {Null(),       {M,   "N", M,      M,        M,        M,         M,              M,         M,              M, M, M,     M, M}},
      {I2(-3),       {M,   M,   "i-3",  "l-3",    "f-3",    "d-3",     "c-30000",      "t-3",     "s'-3'",        M, M, "b-1", M, M}},
      {I4(70000),    {M,   M,   "O",    "l70000", "f70000", "d70000",  "c700000000",   "t70000",  "s'70000'",     M, M, "b-1", M, M}},
      {R4(2.5f),     {M,   M,   "i2",   "l2",     "f2.5",   "d2.5",    "c25000",       "t2.5",    "s'2.5'",       M, M, "b-1", M, M}},
      {R8(-2.5),     {M,   M,   "i-2",  "l-2",    "f-2.5",  "d-2.5",   "c-25000",      "t-2.5",   "s'-2.5'",      M, M, "b-1", M, M}},
      {R8(0),        {M,   M,   "i0",   "l0",     "f0",     "d0",      "c0",           "t0",      "s'0'",         M, M, "b0",  M, M}},
      {R8(1e10),     {M,   M,   "O",    "O",      "f1e+10", "d1e+10",  "c100000000000000", "t1e+10", "s'10000000000'", M, M, "b-1", M, M}},
      {R8(1e300),    {M,   M,   "O",    "O",      "O",      "d1e+300", "O",            "t1e+300", "s'1E+300'",    M, M, "b-1", M, M}},
      {Cy(35000),    {M,   M,   "i4",   "l4",     "f3.5",   "d3.5",    "c35000",       "t3.5",    "s'3.5'",       M, M, "b-1", M, M}},
      {Cy(kMax),     {M,   M,   "O",    "O",      "f9.22337e+14", "d9.22337e+14", "c9223372036854775807", "t9.22337e+14", "s'922337203685477.5807'", M, M, "b-1", M, M}},
      {Cy(kMin),     {M,   M,   "O",    "O",      "O",      "O",       "c-9223372036854775808", "O", "s'-922337203685477.5808'", M, M, "b-1", M, M}},
      {Dt(1.5),      {M,   M,   "i2",   "l2",     "f1.5",   "d1.5",    "c15000",       "t1.5",    dateText,       M, M, "b-1", M, M}},
      {Str(u"12"),   {M,   M,   "i12",  "l12",    "f12",    "d12",     "c120000",      "t0.5",       "s'12'",        M, M, "b-1", M, M}},
      {Str(u"1,5e1"), {M,  M,   "i150", "l150",   "f150",   "d150",    "c1500000",     M,         "s'1,5e1'",     M, M, "b-1", M, M}},
      {Str(u"1/2/2000"), {M, M, M,      M,        M,        M,         M,              "t36527",  "s'1/2/2000'",  M, M, M,     M, M}},
      {Of(VT_DISPATCH), {M, M,  M,      M,        M,        M,         M,              M,         M,              "D", M, M,   M, M}},
      {Err(5),       {M,   M,   M,      M,        M,        M,         M,              M,         M,              M, "e5", M,  M, M}},
      {Bool(true),   {M,   M,   "i-1",  "l-1",    "f-1",    "d-1",     "c-10000",      "t-1",     "s'-1'",        M, M, "b-1", M, M}},
      {Of(VT_VARIANT), {M,  M,  M,      M,        M,        M,         M,              M,         M,              M, M, M,     "V", M}},
      {Of(VT_UNKNOWN), {M,  M,  M,      M,        M,        M,         M,              M,         M,              M, M, M,     M, "U"}},
  };
}

// Every source class into every target type; the source is unchanged.
TEST_F(CoercionTest, Matrix) {
  for (const MatrixRow& row : Matrix()) {
    // Must stop the test, since the loop below indexes the row by type and a short row would be
    // read past its end. The unsigned 1u matches the type of size().
    ASSERT_EQ(row.targets.size(), VT_UNKNOWN + 1u);
    for (VARTYPE target = 0; target <= VT_UNKNOWN; ++target) {
      // Made anew for each target, so a conversion that altered its source could not distort the
      // next one.
      VARIANT source = Make(row.source);
      std::string before = Short(source);
      VARIANT destination;
      VariantInit(&destination);
      HRESULT result = VariantChangeType(&destination, &source, target);
      EXPECT_EQ(ShortOf(result, destination), row.targets[target])
          << Describe(row.source) << " to vt " << target;
      EXPECT_EQ(Short(source), before);
      // Source and result can each hold a BSTR of their own, as in String to String, so both are
      // cleared.
      VariantClear(&destination);
      VariantClear(&source);
    }
  }
}

// With one Variant as source and destination, success has to release the old String before the
// Long takes its place, or the live string count would be off in TearDown. Failure has to keep the
// String, which the test then clears itself.
TEST_F(CoercionTest, InPlaceReplacesTheSourceOnlyOnSuccess) {
  VARIANT v = Make(Str(u"42"));
  ASSERT_EQ(VariantChangeType(&v, &v, VT_I4), S_OK);
  EXPECT_EQ(Short(v), "l42");
  // The plain assignment loses nothing, because v holds a Long at this point.
  v = Make(Str(u"forty"));
  EXPECT_EQ(VariantChangeType(&v, &v, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Short(v), "s'forty'");
  VariantClear(&v);
}

// Tries an unsupported type and a by-reference type as the target, then an unsupported type and an
// array as the source.
TEST_F(CoercionTest, TypesOutsideTheTableAreRefused) {
  VARIANT v = Make(I2(1)), destination;
  VariantInit(&destination);
  EXPECT_EQ(VariantChangeType(&destination, &v, VT_OBJECTREF), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantChangeType(&destination, &v, VT_I2 | VT_BYREF), DISP_E_BADVARTYPE);
  // Changing the tag alone is enough, since the refusal depends on the type. v is not cleared
  // afterwards, as nothing lies behind the new tag.
  v.vt = VT_OBJECTREF;
  EXPECT_EQ(VariantChangeType(&destination, &v, VT_I2), DISP_E_BADVARTYPE);
  v.vt = VT_ARRAY | VT_I2;
  EXPECT_EQ(VariantChangeType(&destination, &v, VT_I2), DISP_E_BADVARTYPE);
  // Still Empty after four refusals: a refused conversion must not write its destination.
  EXPECT_EQ(destination.vt, VT_EMPTY);
}

// Narrowing rounds halves to the even neighbour.
TEST_F(CoercionTest, NarrowingRoundsHalvesToEven) {
  struct Case {
    double value;
    VARTYPE target;
    const char* expected;
  } cases[] = {{0.5, VT_I2, "i0"},           {1.5, VT_I2, "i2"},         {2.5, VT_I4, "l2"},
               {-2.5, VT_I4, "l-2"},         {32767.5, VT_I2, "O"},      {-32768.5, VT_I2, "i-32768"},
               {2147483647.5, VT_I4, "O"},   {-2147483648.4, VT_I4, "l-2147483648"},
               {3.4028236e38, VT_R4, "O"}};
  // The range is judged after rounding. 32767.5 goes to 32768 and overflows, while -32768.5 goes
  // to -32768 and fits; likewise -2147483648.4 is below the lowest Long but rounds onto it.
  // 3.4028236e38 lies just above the largest Single.
  for (const Case& c : cases) {
    VARIANT source = Make(R8(c.value)), destination;
    VariantInit(&destination);
    // ShortOf takes the destination by reference, so it reads what the inner call has just
    // written. The targets are all numeric, so there is no BSTR to clear.
    EXPECT_EQ(ShortOf(VariantChangeType(&destination, &source, c.target), destination), c.expected)
        << c.value;
  }
}

}  // namespace
