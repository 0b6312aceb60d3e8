/*
 * Runs pairs of text and pattern through a byte matcher and a character matcher and checks the two
 * verdicts separately, since they part ways once a character takes more than one byte. Tables go
 * through one helper that gives both matchers the same arguments. Tests for a multibyte page
 * select its locale first, because what counts as a character depends on it. The last test goes
 * through the Like operator on Variants, where verdicts become Integers, Null or a run-time error.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/bilike.h"
#include "text_builtin_calls.h"

namespace {

using LikeTest = BuiltInTest;

// E is a verdict of its own, apart from N: a malformed pattern gives E even for an empty text, as
// "" against "[a" shows.
constexpr LikeMatch Y = LikeMatch::Match, N = LikeMatch::NoMatch, E = LikeMatch::InvalidPattern;

struct LikeCase {
  std::string text, pattern;
  LikeMatch bytes, characters;  // MatchPattern, MatchPatternWide
};

void ExpectMatches(const std::vector<LikeCase>& cases, bool foldCase) {
  for (const LikeCase& c : cases) {
    SCOPED_TRACE("'" + c.text + "' Like '" + c.pattern + "'");
    EXPECT_EQ(MatchPattern(c.text, c.pattern, foldCase), c.bytes);
    EXPECT_EQ(MatchPatternWide(c.text, c.pattern, foldCase), c.characters);
  }
}

TEST_F(LikeTest, PatternElements) {
  // "[]" matches nothing and takes no text, so "a[]b" fits "ab". A hyphen before "]" stands for
  // itself. "[!]" is the one element here on which the matchers differ: both accept "!", but only
  // the character matcher accepts "x". A descending range such as "[z-a]" is invalid.
  ExpectMatches({
                    {"abc", "a*", Y, Y},
                    {"abc", "a*d", N, N},
                    {"", "*", Y, Y},
                    {"", "?", N, N},
                    {"abc", "a?c", Y, Y},
                    {"abc", "*b*", Y, Y},
                    {"abcbd", "a*b?", Y, Y},
                    {"aXbXc", "*X*X*", Y, Y},
                    {"a1", "a#", Y, Y},
                    {"ab", "a#", N, N},
                    {"b", "[a-c]", Y, Y},
                    {"b", "[!a-c]", N, N},
                    {"d", "[!a-c]", Y, Y},
                    {"!", "[!]", Y, Y},
                    {"x", "[!]", N, Y},
                    {"-", "[a-]", Y, Y},
                    {"a", "[a-]", Y, Y},
                    {"ab", "a[]b", Y, Y},
                    {"a", "a[]", Y, Y},
                    {"a", "[c-a]", E, E},
                    {"a", "[a", E, E},
                    {"a", "[a-", E, E},
                    {"", "[a", E, E},
                    {"ab", "a*[z-a]", E, E},
                    {"ABC", "abc", N, N},
                    {"*", "[*]", Y, Y},
                    {"a*c", "a[*]c", Y, Y},
                },
                false);
}

TEST_F(LikeTest, FoldingIgnoresCase) {
  ExpectMatches({{"ABC", "a?c", Y, Y}, {"B", "[a-c]", Y, Y}, {"abc", "A*C", Y, Y}}, true);
}

// The byte matcher ranges over signed bytes: 0xE9 sorts before "A".
TEST_F(LikeTest, ByteRangesCompareSignedBytes) {
  // As signed bytes 0x80 is -128, 0xE9 is -23 and "A" is 65, so -23 lies within the first range.
  // The second range runs from 65 down to -128 and is therefore invalid.
  EXPECT_EQ(MatchPattern("\xE9", "[\x80-A]", false), Y);
  EXPECT_EQ(MatchPattern("\xE9", "[A-\x80]", false), E);
}

// In UTF-8 "?" is one character, also outside the Basic Multilingual
// Plane, and folding maps whole characters.
TEST_F(LikeTest, CharacterMatcherTakesWholeCharacters) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  // U+1D11E takes four bytes in UTF-8, so a byte-wise "?" leaves three of them unmatched.
  ExpectMatches({{"\U0001D11E", "?", N, Y},
                 {"\u00E9t\u00E9", "?t?", N, Y},
                 {"\u00E9", "[\u00E0-\u00EA]", N, Y}},
                false);
  EXPECT_EQ(MatchPatternWide("\u00C9T\u00C9", "\u00E9t\u00E9", true), Y);
  EXPECT_EQ(MatchPatternWide("\u00C9T\u00C9", "\u00E9t\u00E9", false), N);
}

// In GBK a trail byte may be an ASCII letter; it belongs to its character.
TEST_F(LikeTest, CharacterMatcherTakesDoubleByteCharactersWhole) {
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  // The bytes 81 41 are one character. The byte matcher lets "*" take 81 and finds the "A" (41)
  // after it; the character matcher sees no "A" at all.
  ExpectMatches({{"\x81" "A", "?", N, Y},
                 {"\x81" "A", "*A", Y, N},
                 {"\xB0\xA1" "a", "[\xB0\xA1]?", N, Y}},
                false);
}

TEST_F(LikeTest, LikeOperatorGivesAnIntegerVariant) {
  auto like = [](const Sample& text, const Sample& pattern) {
    return VariantOutcome([&](VARIANT* r) { ZbiBuiltIn_Like(r, Make(text), Make(pattern)); });
  };
  EXPECT_EQ(like(Str(u"abc"), Str(u"a*")), "Integer -1");
  EXPECT_EQ(like(Str(u"abc"), Str(u"b*")), "Integer 0");
  // A number is matched by its text: 123 becomes "123", and "#" takes the 2.
  EXPECT_EQ(like(I4(123), Str(u"1#3")), "Integer -1");
  EXPECT_EQ(like(Null(), Str(u"x")), "Null");
  EXPECT_EQ(like(Str(u"x"), Null()), "Null");
  EXPECT_EQ(like(Str(u"a"), Str(u"[c-a]")), "error 93");
  EXPECT_EQ(like(Str(u"ABC"), Str(u"a?c")), "Integer 0");
  // The flag switches the operator to folding: the same operands gave 0 one line earlier and now
  // give -1.
  compareText = true;
  EXPECT_EQ(like(Str(u"ABC"), Str(u"a?c")), "Integer -1");
}

}  // namespace
