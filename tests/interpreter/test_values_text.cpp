#include <gtest/gtest.h>

#include "interpreter/bievsupport.h"
#include "platform/codepage.h"
#include "tests/values/value_test_fixture.h"
#include "values/bistrcompare.h"

namespace {

class ValuesText : public ValueTest {};

// Under Option Compare Text case never decides, in a UTF-8 page as in a
// single-byte one; without it bytes decide.
TEST_F(ValuesText, CompareTextIgnoresCaseInEveryCodePage) {
  struct Case {
    const char* a;
    const char* b;
    int binary;  // the sign of the comparison without Compare Text
    int text;    // and with it
  } cases[] = {
      {"abc", "ABC", 1, 0},
      {"ab", "B", 1, -1},
      {"Zeta", "alpha", -1, 1},
      {"abc", "abcd", -1, -1},
      {"", "a", -1, -1},
  };
  for (const char* locale : {"C", "C.utf8"}) {
    ASSERT_TRUE(CodePageSelect(locale));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(locale) + ": " + c.a + " / " + c.b);
      std::string a = c.a, b = c.b;
      auto sign = [](int32_t order) { return (order > 0) - (order < 0); };
      compareText = false;
      EXPECT_EQ(sign(CompareStrings(a.data(), a.size(), b.data(), b.size())), c.binary);
      compareText = true;
      EXPECT_EQ(sign(CompareStrings(a.data(), a.size(), b.data(), b.size())), c.text);
    }
  }
}

TEST_F(ValuesText, CompareTextFoldsCharactersBeyondAscii) {
  ASSERT_TRUE(CodePageSelect("C.utf8"));
  compareText = true;
  std::string lower = "\xC3\xA9t\xC3\xA9", upper = "\xC3\x89T\xC3\x89";  // "été", "ÉTÉ"
  EXPECT_EQ(CompareStrings(lower.data(), lower.size(), upper.data(), upper.size()), 0);
}

}  // namespace
