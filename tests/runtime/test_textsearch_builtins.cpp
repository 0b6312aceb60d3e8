/*
 * Runs text search, comparison and repetition routines over tables of arguments and checks each
 * outcome as a short string. Variant results pass through VariantOutcome, which names type and
 * value ("Long 3"), and String results through StringOutcome, which gives the text's bytes. Both
 * turn a raised run-time error into "error N", so successes and failures share one table. Tests
 * that depend on the code page select a locale before any call, because positions, folding and
 * valid character codes change with it.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/bistrbuiltins.h"
#include "text_builtin_calls.h"

namespace {

using TextSearchTest = BuiltInTest;

struct InStrCase {
  int32_t start;
  Sample text, sought;
  // 0 tells case apart, 1 and 262 ignore it, 2 and 257 raise error 5; 257 is thus not cut down to
  // its low byte, 1.
  int32_t compare;
  std::string result;
};

void ExpectInStr(const std::vector<InStrCase>& cases,
                 VARIANT* (*routine)(VARIANT*, int32_t, VARIANT, VARIANT, int32_t)) {
  for (const InStrCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + Describe(c.text) + " " + Describe(c.sought) +
                 " " + std::to_string(c.compare));
    EXPECT_EQ(VariantOutcome([&](VARIANT* r) {
                // The arguments are built inside the call, so each run gets new ones and one table
                // can serve both InStr and InStrB.
                routine(r, c.start, Make(c.text), Make(c.sought), c.compare);
              }),
              c.result);
  }
}

// InStr and InStrB agree on text of single-byte characters.
const std::vector<InStrCase> kSearches = {
    {1, Str(u"abcabc"), Str(u"ca"), 0, "Long 3"},
    {4, Str(u"abcabc"), Str(u"bc"), 0, "Long 5"},
    {3, Str(u"abc"), Str(u""), 0, "Long 3"},
    {4, Str(u"abc"), Str(u""), 0, "Long 0"},
    {1, Str(u""), Str(u""), 0, "Long 0"},
    {5, Str(u"abc"), Str(u"x"), 0, "Long 0"},
    {1, Str(u"aBc"), Str(u"b"), 0, "Long 0"},
    {1, Str(u"aBc"), Str(u"b"), 1, "Long 2"},
    {1, Str(u"aBc"), Str(u"b"), 262, "Long 2"},
    {1, I4(31415), I2(14), 0, "Long 2"},
    {1, Null(), Str(u"x"), 0, "Null"},
    {0, Str(u"abc"), Null(), 0, "Null"},
    {0, Str(u"abc"), Str(u"a"), 0, "error 5"},
    {1, Str(u"abc"), Str(u"a"), 257, "error 5"},
    {1, Null(), Str(u"a"), 2, "error 5"},
};

// The cases fix the order of checks: a bad compare value raises error 5 even with a Null text, and
// a Null gives Null even with start 0. An empty sought text is found at the start itself while
// that lies within the text: in "abc", start 3 gives 3 but start 4 gives 0.
TEST_F(TextSearchTest, InStrFindsFromTheStart) {
  ExpectInStr(kSearches, ZbiBuiltIn_InStr);
  ExpectInStr(kSearches, ZbiBuiltIn_InStrB);
}

// InStr counts characters of the Variant's text, a surrogate pair once,
// and folds whole characters; InStrB counts the bytes of the page's text.
TEST_F(TextSearchTest, InStrCountsCharactersAndInStrBBytes) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  ExpectInStr({{1, Str(u"\U0001D11E\u00E9x"), Str(u"x"), 0, "Long 3"},
               {2, Str(u"\u00C9t\u00C9"), Str(u"\u00E9"), 1, "Long 3"},
               {1, Str(u"\u00C9t\u00C9"), Str(u"\u00E9"), 0, "Long 0"}},
              ZbiBuiltIn_InStr);
  // In UTF-8 the pair takes four bytes and U+00E9 two, which puts x at byte 7.
  ExpectInStr({{1, Str(u"\U0001D11E\u00E9x"), Str(u"x"), 0, "Long 7"},
               {1, Str(u"\u00E9X"), Str(u"x"), 1, "Long 3"}},
              ZbiBuiltIn_InStrB);
}

// A surrogate pair before the start, between the start and the match, after
// the match, or split by the sought text, in texts longer than a few units.
TEST_F(TextSearchTest, InStrCountsPairsWhereverTheyLie) {
  const std::u16string pair = u"\U0001D11E";
  const std::u16string run(20, u'a');
  const std::u16string pairFirst = pair + u"abcabc";       // characters: pair a b c a b c
  // The run and the pair make 21 characters but 22 UTF-16 units, so counting units would report Z
  // at 23.
  const std::u16string pairInside = run + pair + u"Za";     // Z is character 22
  const std::u16string pairAfter = u"Za" + run + pair + u"Za";  // Z at 1 and 24
  const std::u16string pairThenZ = pair + u"Z";
  // pairFirst has 7 characters in 8 units, so start 8 is past its end even for an empty sought
  // text. The lone low half DD1E must not match inside the pair.
  ExpectInStr({{1, Str(pairFirst.c_str()), Str(u"ca"), 0, "Long 4"},
               {3, Str(pairFirst.c_str()), Str(u"bc"), 0, "Long 3"},
               {4, Str(pairFirst.c_str()), Str(u"bc"), 0, "Long 6"},
               {7, Str(pairFirst.c_str()), Str(u""), 0, "Long 7"},
               {8, Str(pairFirst.c_str()), Str(u""), 0, "Long 0"},
               {8, Str(pairFirst.c_str()), Str(u"c"), 0, "Long 0"},
               {1, Str(pairFirst.c_str()), Str(u"\xDD1E"), 0, "Long 0"},
               {1, Str(pairFirst.c_str()), Str(pair.c_str()), 0, "Long 1"},
               {1, Str(pairInside.c_str()), Str(u"Za"), 0, "Long 22"},
               {22, Str(pairInside.c_str()), Str(u"Za"), 0, "Long 22"},
               {23, Str(pairInside.c_str()), Str(u"Za"), 0, "Long 0"},
               {21, Str(pairInside.c_str()), Str(pairThenZ.c_str()), 0, "Long 21"},
               {1, Str(pairAfter.c_str()), Str(u"Za"), 0, "Long 1"},
               {2, Str(pairAfter.c_str()), Str(u"Za"), 0, "Long 24"},
               {2, Str(pairAfter.c_str()), Str(u"za"), 1, "Long 24"}},
              ZbiBuiltIn_InStr);
}

// A number is compared as its text: 10 against "9" gives -1 because "1" sorts before "9", where a
// numeric comparison would give 1.
TEST_F(TextSearchTest, StrCompOrdersTexts) {
  struct Case {
    Sample a, b;
    int16_t compare;
    std::string result;
  } cases[] = {
      {Str(u"ab"), Str(u"abc"), 0, "Integer -1"},
      {Str(u"abc"), Str(u"ab"), 0, "Integer 1"},
      {Str(u"abc"), Str(u"abc"), 0, "Integer 0"},
      {Str(u"ABC"), Str(u"abc"), 0, "Integer -1"},
      {Str(u"ABC"), Str(u"abc"), 1, "Integer 0"},
      {Str(u"abd"), Str(u"ABC"), 1, "Integer 1"},
      {Str(u"\u00E9"), Str(u"z"), 0, "Integer 1"},
      {I2(10), Str(u"9"), 0, "Integer -1"},
      {Null(), Str(u"a"), 0, "Null"},
      {Str(u"a"), Null(), 1, "Null"},
      {Str(u"a"), Str(u"b"), 3, "error 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.a) + " " + Describe(c.b) + " " + std::to_string(c.compare));
    EXPECT_EQ(VariantOutcome([&](VARIANT* r) { ZbiBuiltIn_StrComp(r, Make(c.a), Make(c.b), c.compare); }),
              c.result);
  }
}

TEST_F(TextSearchTest, StrCompIgnoresCaseOfWholeCharacters) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  auto compare = [](const char16_t* a, const char16_t* b, int16_t mode) {
    return VariantOutcome([&](VARIANT* r) { ZbiBuiltIn_StrComp(r, Make(Str(a)), Make(Str(b)), mode); });
  };
  // These letters lie outside ASCII and take two bytes each in UTF-8, so folding only A to Z would
  // leave the texts different.
  EXPECT_EQ(compare(u"\u00C9T\u00C9", u"\u00E9t\u00E9", 1), "Integer 0");
  EXPECT_EQ(compare(u"\u00C9T\u00C9", u"\u00E9t\u00E9", 0), "Integer -1");
}

struct SpaceCase {
  int32_t count;
  Sample character;
  // A std::string keeps its length, so the expected text can hold zero bytes, as for Empty, which
  // repeats code 0.
  std::string result;
};

void ExpectSpaces(const std::vector<SpaceCase>& cases) {
  for (const SpaceCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " " + Describe(c.character));
    EXPECT_EQ(StringOutcome([&] { return ZbiBuiltIn_Space_(c.count, Make(c.character)); }),
              c.result);
  }
}

TEST_F(TextSearchTest, SpaceAndStringInASingleBytePage) {
  // A fraction is dropped, not rounded: 66.9 gives 66, "B". Currency counts ten-thousandths, so
  // 670000 is 67, "C". True is -1 and is refused like any negative code here.
  ExpectSpaces({
      {3, I2(32), "   "},
      {0, I2(32), ""},
      {2, Str(u"xyz"), "xx"},
      {1, I2(255), "\xFF"},
      // Codes as Chr$ reads them: 0 to 255, nothing masked.
      {2, I4(65 + 256), "error 5"},
      {1, I4(256), "error 5"},
      {2, I2(-191), "error 5"},
      {1, I2(-1), "error 5"},
      {2, R8(66.9), "BB"},
      {2, Cy(670000), "CC"},
      {2, Empty(), std::string("\0\0", 2)},
      {2, Str(u""), "error 5"},
      {2, Null(), "error 94"},
      {2, Err(7), "error 13"},
      {2, Bool(true), "error 5"},
      {-1, I2(32), "error 5"},
      {2147483647, I2(32), "error 14"},
  });
}

// The code is the page's own: a code point in UTF-8, two bytes (high byte
// first) in a double-byte page; a negative code down to -32768 stands for
// its 16 bits. The size is reckoned in 64 bits.
TEST_F(TextSearchTest, SpaceAndStringInAUtf8Page) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  // The last case needs three bytes for each of 0x40000000 characters, 3,221,225,472 in all, which
  // no signed 32-bit length can hold; it must end in error 14, not a wrapped size.
  ExpectSpaces({
      {2, I4(8364), "\u20AC\u20AC"},
      {1, I4(0x1D11E), "\U0001D11E"},
      {2, I2(static_cast<int16_t>(0x20AC)), "\u20AC\u20AC"},
      {2, Str(u"\u00E9t"), "\u00E9\u00E9"},
      {1, I4(0xD800), "error 5"},
      {1, I4(-1), "error 5"},
      {1, I4(0x110000), "error 5"},
      {1, I2(-1), "error 5"},  // U+FFFF, which Chr$(-1) refuses too
      {1, I2(-32768), "\u8000"},  // the 16 bits, as Chr$(-32768) reads them
      {1, I4(-32768), "\u8000"},
      {1, I4(-32769), "error 5"},
      {1, I4(0xFFFE), "error 5"},
      {1, I4(0xFDD0), "error 5"},
      {0x40000000, I4(8364), "error 14"},
  });
}

TEST_F(TextSearchTest, SpaceAndStringInADoubleBytePage) {
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  // The first three cases name one character: 0xB0A1 is 45217, and its 16 bits read as signed are
  // -20319. 0x1B0A1 is refused although its low 16 bits match, and 0xB0 is a lead byte without its
  // second byte.
  ExpectSpaces({
      {2, I4(0xB0A1), "\xB0\xA1\xB0\xA1"},
      {2, I2(static_cast<int16_t>(0xB0A1)), "\xB0\xA1\xB0\xA1"},
      {2, I4(0xB0A1 - 0x10000), "\xB0\xA1\xB0\xA1"},
      {2, I4(0x1B0A1), "error 5"},
      {1, I4(0xB0), "error 5"},
  });
}

}  // namespace
