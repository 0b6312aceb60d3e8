/*
 * Passes one table of sample values through five type-test routines and checks each answer. A row
 * holds a value and its five expected results, so it also shows where tests overlap, as a date
 * that counts as numeric too.
 */
#include <gtest/gtest.h>

#include "builtins_fixture.h"
#include "runtime/bitypetest.h"

namespace {

using TypeTestBuiltInTest = BuiltInTest;

// True has all bits set, and EXPECT_EQ compares exact values, so a routine that returned 1 for
// true would fail.
constexpr int16_t T = -1, F = 0;

// Each value under the five tests; each test owns and clears its argument,
// so a String left behind shows as a leak.
TEST_F(TypeTestBuiltInTest, TypeTestsOfEachKindOfValue) {
  // Text needs no digit to be numeric: "." and "&H" pass, while "-" fails. Empty is numeric but
  // the empty string is not.
  struct Case {
    Sample value;
    int16_t isNumeric, isDate, isEmpty, isNull, isError;
  } cases[] = {
      {Empty(), T, F, T, F, F},
      {Null(), F, F, F, T, F},
      {I2(1), T, F, F, F, F},
      {I4(-70000), T, F, F, F, F},
      {R4(1.5f), T, F, F, F, F},
      {R8(2.5), T, F, F, F, F},
      {Cy(15000), T, F, F, F, F},
      {Dt(36526.5), T, T, F, F, F},
      {Err(5), F, F, F, F, T},
      {Bool(true), T, F, F, F, F},
      {Of(VT_DISPATCH), T, F, F, F, F},
      {Str(u" 12 "), T, T, F, F, F},  // a bare hour reads as a time
      {Str(u"1,000"), T, F, F, F, F},
      {Str(u"."), T, F, F, F, F},
      {Str(u"&H"), T, F, F, F, F},
      {Str(u"&HFFFFFFFF"), T, F, F, F, F},
      {Str(u"-"), F, F, F, F, F},
      {Str(u"1.2.3"), F, F, F, F, F},
      {Str(u""), F, F, F, F, F},
      {Str(u"abc"), F, F, F, F, F},
      {Str(u"1/2/2000"), F, T, F, F, F},
      {Str(u"January 2, 2000 10:30 PM"), F, T, F, F, F},
      {Str(u"10:30 PM"), F, T, F, F, F},
      {Str(u"25:00"), F, F, F, F, F},
      {Str(u"February 30, 2000"), F, F, F, F, F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.value));
    // Make runs anew for each test, since the one before has already cleared its argument.
    EXPECT_EQ(ZbiBuiltIn_IsNumeric(Make(c.value)), c.isNumeric);
    EXPECT_EQ(ZbiBuiltIn_IsDate(Make(c.value)), c.isDate);
    EXPECT_EQ(ZbiBuiltIn_IsEmpty(Make(c.value)), c.isEmpty);
    EXPECT_EQ(ZbiBuiltIn_IsNull(Make(c.value)), c.isNull);
    EXPECT_EQ(ZbiBuiltIn_IsError(Make(c.value)), c.isError);
  }
}

}  // namespace
