#include <gtest/gtest.h>

#include <string>

#include "interpreter/bievsupport.h"
#include "platform/codepage.h"
#include "tests/values/value_test_fixture.h"
#include "values/bistrcompare.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/bivarop.h"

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

// The order of two texts as Variants, by the operators < and =: -1, 0 or 1.
int VariantOrder(const std::string& a, const std::string& b) {
  auto compare = [&](int32_t code) {
    std::string x = a, y = b;
    VARIANT left, right;
    StringToVariant(&left, x.data(), static_cast<uint32_t>(x.size()));
    StringToVariant(&right, y.data(), static_cast<uint32_t>(y.size()));
    VariantBinaryOperator(code, &left, &left, &right);
    bool holds = left.vt == VT_I2 && left.iVal == -1;
    ClearVariant(&left);
    return holds;
  };
  if (compare(VarOpEqual)) return 0;
  return compare(VarOpLess) ? -1 : 1;
}

// Variants and Strings order texts alike: over their full lengths, embedded
// NULs included, and under Option Compare Text by the same collation.
TEST_F(ValuesText, VariantsAndStringsCompareAlike) {
  using namespace std::string_literals;
  struct Case {
    std::string a, b;
  } cases[] = {
      {"x\0a"s, "x\0b"s}, {"x\0"s, "x"s},  {"x\0B"s, "x\0a"s},
      {"\xC3\xA9", "f"}, {"\xC3\xA9", "E"}, {"ab", "B"},
  };
  for (const char* locale : {"C", "C.utf8", "en_US.UTF-8"}) {
    if (!CodePageSelect(locale)) continue;
    for (bool text : {false, true}) {
      compareText = text;
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(locale) + (text ? " text: " : " binary: ") + c.a + " / " + c.b);
        std::string a = c.a, b = c.b;
        int32_t order = CompareStrings(a.data(), a.size(), b.data(), b.size());
        int sign = (order > 0) - (order < 0);
        EXPECT_NE(sign, 0);
        EXPECT_EQ(VariantOrder(c.a, c.b), sign);
      }
    }
  }
}

}  // namespace
