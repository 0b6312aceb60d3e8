/*
 * Checks the case and trim built-ins in a single-byte page, in UTF-8 and in GBK, for Strings and
 * for Variants. The helpers pass a new temporary String to each call, because the routines take
 * over their argument. The Variant forms instead replace the value they are given. Tests of a
 * multibyte page select the locale before the first call, as it decides where characters begin and
 * end.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/bistrbuiltins.h"
#include "text_builtin_calls.h"

namespace {

using TextCaseTest = BuiltInTest;

struct CaseCase {
  std::string text, lower, upper;
};

void ExpectCases(const std::vector<CaseCase>& cases) {
  for (const CaseCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Taken(ZbiBuiltIn_LCase_(Temporary(c.text))), c.lower);
    EXPECT_EQ(Taken(ZbiBuiltIn_UCase_(Temporary(c.text))), c.upper);
  }
}

// A NUL and a byte that begins no character are copied and never end the
// text.
TEST_F(TextCaseTest, SingleBytePageMapsEveryByte) {
  ExpectCases({
      {"", "", ""},
      {"Hello, World 42", "hello, world 42", "HELLO, WORLD 42"},
      {std::string("A\0b", 3), std::string("a\0b", 3), std::string("A\0B", 3)},
  });
}

TEST_F(TextCaseTest, Utf8PageMapsWholeCharacters) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  // U+1D11E has no case and stays. 0xFF begins no character, yet the "b" after it is still mapped.
  // A lead byte C3 followed by NUL is copied as it stands, and so is the A9 behind it.
  ExpectCases({
      {"\u00C9cole", "\u00E9cole", "\u00C9COLE"},
      {"\u0394\u03B4 \U0001D11E", "\u03B4\u03B4 \U0001D11E", "\u0394\u0394 \U0001D11E"},
      {"A\xFF" "b", "a\xFF" "b", "A\xFF" "B"},
      {std::string("\xC3\0\xA9", 3), std::string("\xC3\0\xA9", 3), std::string("\xC3\0\xA9", 3)},
  });
}

// A trail byte that is an ASCII letter is part of its character and stays.
TEST_F(TextCaseTest, DoubleBytePageMapsWholeCharacters) {
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  // Lower-casing must leave 81 41 alone, although 41 is "A" by itself. A3 C1 and A3 E1 are the two
  // cases of one full-width letter, so here the trail byte does change.
  ExpectCases({
      {"\x81" "A" "b", "\x81" "Ab", "\x81" "AB"},
      {"\xA3\xC1\xA3\xE2", "\xA3\xE1\xA3\xE2", "\xA3\xC1\xA3\xC2"},
  });
}

TEST_F(TextCaseTest, VariantFormsWorkOnTheVariantsText) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  // The expected texts show units outside ASCII in decimal: 224 becomes 192, and U+1D11E is the
  // surrogate pair 55348, 56606. Null stays Null, while numbers and Empty come back as Strings.
  struct Case {
    Sample value;
    std::string lower, upper;
  } cases[] = {
      {Str(u"\u00C0b\U0001D11E"), "String \"\\u224b\\u55348\\u56606\"",
       "String \"\\u192B\\u55348\\u56606\""},
      {Null(), "Null", "Null"},
      {I2(12), "String \"12\"", "String \"12\""},
      {Empty(), "String \"\"", "String \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.value));
    // The routine overwrites its Variant, so each call starts from a newly made one.
    EXPECT_EQ(VariantOutcome([&](VARIANT* v) { *v = Make(c.value); ZbiBuiltIn_LCase(v); }), c.lower);
    EXPECT_EQ(VariantOutcome([&](VARIANT* v) { *v = Make(c.value); ZbiBuiltIn_UCase(v); }), c.upper);
  }
}

struct TrimCase {
  std::string text, left, right, both;
};

void ExpectTrims(const std::vector<TrimCase>& cases) {
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Taken(ZbiBuiltIn_LTrim_(Temporary(c.text))), c.left);
    EXPECT_EQ(Taken(ZbiBuiltIn_RTrim_(Temporary(c.text))), c.right);
    EXPECT_EQ(Taken(ZbiBuiltIn_Trim_(Temporary(c.text))), c.both);
  }
}

TEST_F(TextCaseTest, SingleBytePageTrimsBlanksOnly) {
  // Only the blank is trimmed, not the tab. A1 A1 is two ordinary characters in this page.
  ExpectTrims({
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"   ", "", "", ""},
      {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
      {"\xA1\xA1x", "\xA1\xA1x", "\xA1\xA1x", "\xA1\xA1x"},
  });
}

TEST_F(TextCaseTest, Utf8PageTrimsTheIdeographicBlank) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  // Both kinds of blank are cut in one run, in whatever order they stand.
  ExpectTrims({
      {"\u3000 a\u3000", "a\u3000", "\u3000 a", "a"},
      {" \u00E9 ", "\u00E9 ", " \u00E9", "\u00E9"},
  });
}

// In GBK the ideographic blank is A1 A1; the trail byte A1 of a character
// and a lone A1 after it are no blank, as a walk by whole characters sees.
TEST_F(TextCaseTest, DoubleBytePageTrimsWholeCharacters) {
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  // The second text is "x", the character B0 A1 and a lone A1. A scan backwards by bytes would
  // take the last two bytes for a wide blank and leave half a character behind.
  ExpectTrims({
      {"\xA1\xA1 x\xA1\xA1", "x\xA1\xA1", "\xA1\xA1 x", "x"},
      {"x\xB0\xA1\xA1", "x\xB0\xA1\xA1", "x\xB0\xA1\xA1", "x\xB0\xA1\xA1"},
  });
}

TEST_F(TextCaseTest, VariantTrimsCountTheWideBlankOnlyInAMultibytePage) {
  auto trimmed = [](const char16_t* text) {
    return VariantOutcome([&](VARIANT* v) { *v = Make(Str(text)); ZbiBuiltIn_Trim(v); });
  };
  // Must run before the locale is selected: here U+3000 (12288) stays and only the plain blank at
  // the end goes. The same text under UTF-8 below loses both.
  EXPECT_EQ(trimmed(u"\u3000 a "), "String \"\\u12288 a\"");
  EXPECT_EQ(VariantOutcome([](VARIANT* v) { *v = Make(Null()); ZbiBuiltIn_LTrim(v); }), "Null");
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  EXPECT_EQ(trimmed(u"\u3000 a "), "String \"a\"");
  EXPECT_EQ(VariantOutcome([](VARIANT* v) { *v = Make(Str(u" a ")); ZbiBuiltIn_RTrim(v); }),
            "String \" a\"");
}

}  // namespace
