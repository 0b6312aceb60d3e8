/*
 * Checks the built-ins that take parts of a text or overwrite parts of a variable: Left, Right,
 * Mid, the Mid statement, LSet and RSet. Each has a String form, which follows the code page, and
 * a Variant form, which counts a surrogate pair as one character. Shared ASCII tables run in
 * several pages, and further rows cover characters of several bytes. Helpers turn a result or a
 * raised error into one string, so a row can expect either.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/bistrbuiltins.h"
#include "text_builtin_calls.h"

namespace {

using TextPartTest = BuiltInTest;

struct PartCase {
  std::string text;
  int32_t a, b;  // Left$ and Right$ take a; Mid$ takes a and b
  std::string left, right, mid;
};

void ExpectParts(const std::vector<PartCase>& cases, bool bytes) {
  for (const PartCase& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    // The byte and character forms have the same signature, so one table and one loop serve both.
    auto left = bytes ? ZbiBuiltIn_LeftB_ : ZbiBuiltIn_Left_;
    auto right = bytes ? ZbiBuiltIn_RightB_ : ZbiBuiltIn_Right_;
    auto mid = bytes ? ZbiBuiltIn_MidB_ : ZbiBuiltIn_Mid_;
    EXPECT_EQ(StringOutcome([&] { return left(Temporary(c.text), c.a); }), c.left);
    EXPECT_EQ(StringOutcome([&] { return right(Temporary(c.text), c.a); }), c.right);
    EXPECT_EQ(StringOutcome([&] { return mid(Temporary(c.text), c.a, c.b); }), c.mid);
  }
}

// The edge cases every page shares; in a single-byte page the byte forms
// give the same.
const std::vector<PartCase> kAsciiParts = {
    {"abcdef", 2, 3, "ab", "ef", "bcd"},
    {"abcdef", 0, 0, "", "", ""},
    {"abcdef", 6, 1, "abcdef", "abcdef", "f"},
    {"abcdef", 9, 9, "abcdef", "abcdef", ""},
    {"abcdef", 7, 2, "abcdef", "abcdef", ""},
    {"abcdef", -1, 1, "error 5", "error 5", "error 5"},
    {"abcdef", 1, -1, "a", "f", "error 5"},
    {"", 1, 1, "", "", ""},
    {std::string("a\0c", 3), 2, 2, std::string("a\0", 2), std::string("\0c", 2),
     std::string("\0c", 2)},
};

TEST_F(TextPartTest, SingleBytePageCountsBytes) {
  // Position 6 of "abcdef" still gives "f", and 7 gives an empty text, not an error. A negative
  // length raises 5 only in Mid, since Left and Right never receive it.
  ExpectParts(kAsciiParts, false);
  ExpectParts(kAsciiParts, true);
  ExpectParts({{"\xE9\xE8\xEA", 1, 2, "\xE9", "\xEA", "\xE9\xE8"}}, false);
}

TEST_F(TextPartTest, Utf8PageCountsCharacters) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  ExpectParts(kAsciiParts, false);
  // The first text has four characters in nine bytes. In the second, the stray byte FF counts as a
  // character of its own.
  ExpectParts({{"\u00E9t\u00E9\U0001D11E", 2, 3, "\u00E9t", "\u00E9\U0001D11E", "t\u00E9\U0001D11E"},
               {"a\xFF" "b", 2, 2, "a\xFF", "\xFF" "b", "\xFF" "b"}},
              false);
  // The byte forms may cut characters: the bytes are C3 A9 74 C3 A9, and three from position 2 are
  // A9 74 C3.
  ExpectParts({{"\u00E9t\u00E9", 2, 3, "\u00E9", "\xC3\xA9", "\xA9t\xC3"}}, true);
}

// Right$ with 1 keeps the last character, whatever its byte count.
TEST_F(TextPartTest, DoubleBytePageCountsCharacters) {
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  // In the last text the characters are 81 41, "b" and B0 A1, so two from the right are "b" and B0
  // A1, three bytes.
  ExpectParts({{"\xB0\xA1" "a", 1, 1, "\xB0\xA1", "a", "\xB0\xA1"},
               {"a\xB0\xA1", 1, 2, "a", "\xB0\xA1", "a\xB0\xA1"},
               {"\x81" "A" "b\xB0\xA1", 2, 2, "\x81" "Ab", "b\xB0\xA1", "b\xB0\xA1"}},
              false);
  ExpectParts({{"\xB0\xA1" "a", 1, 2, "\xB0", "a", "\xB0\xA1"}}, true);
}

// A count that takes the whole text gives the argument itself.
TEST_F(TextPartTest, WholeTextIsTheArgumentItself) {
  BiString text = Temporary("abc");
  // No copy is made, so all three variables name one buffer and it is freed once, through the last
  // of them.
  BiString left = ZbiBuiltIn_Left_(text, 3);
  EXPECT_EQ(left.text, text.text);
  EXPECT_EQ(left.length, text.length);
  BiString right = ZbiBuiltIn_Right_(left, 5);
  EXPECT_EQ(right.text, text.text);
  FreeTemporaryString(right.text, right.length);
}

// The Variant forms count characters as Len does: a surrogate pair once.
TEST_F(TextPartTest, VariantFormsCountCharacters) {
  const Sample text = Str(u"a\U0001D11Ebc");
  const Sample pairLater = Str(u"abcdefghij\U0001D11Eklm");  // the pair is character 11
  const Sample loneLater = Str(u"abcdefghi\xDC00z");         // a lone half counts once
  // Null wins over a bad count: it gives Null even with -1, where text raises error 5. A number is
  // cut as its text, so three characters from position 2 of 12345 are "234". In the longer text
  // the pair is character 11 of 14, so the last 11 characters begin at "d".
  struct Case {
    Sample value;
    int32_t a, b;
    std::string left, right, mid;
  } cases[] = {
      {text, 2, 2, "String \"a\\u55348\\u56606\"", "String \"bc\"",
       "String \"\\u55348\\u56606b\""},
      {text, 9, 1, "String \"a\\u55348\\u56606bc\"", "String \"a\\u55348\\u56606bc\"",
       "String \"\""},
      {text, 0, 0, "String \"\"", "String \"\"", "String \"\""},
      {Null(), -1, -1, "Null", "Null", "Null"},
      {text, -1, 1, "error 5", "error 5", "error 5"},
      {text, 1, -1, "String \"a\"", "String \"c\"", "error 5"},
      {I4(12345), 2, 3, "String \"12\"", "String \"45\"", "String \"234\""},
      {pairLater, 11, 3, "String \"abcdefghij\\u55348\\u56606\"",
       "String \"defghij\\u55348\\u56606klm\"", "String \"\\u55348\\u56606kl\""},
      {pairLater, 10, 10, "String \"abcdefghij\"", "String \"efghij\\u55348\\u56606klm\"",
       "String \"j\\u55348\\u56606klm\""},
      {loneLater, 10, 2, "String \"abcdefghi\\u56320\"", "String \"bcdefghi\\u56320z\"",
       "String \"\\u56320z\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.value) + " " + std::to_string(c.a));
    // On a Variant the byte-named forms count characters too, so both must give the same result.
    for (auto left : {ZbiBuiltIn_Left, ZbiBuiltIn_LeftB})
      EXPECT_EQ(VariantOutcome([&](VARIANT* r) { left(r, Make(c.value), c.a); }), c.left);
    for (auto right : {ZbiBuiltIn_Right, ZbiBuiltIn_RightB})
      EXPECT_EQ(VariantOutcome([&](VARIANT* r) { right(r, Make(c.value), c.a); }), c.right);
    for (auto mid : {ZbiBuiltIn_Mid, ZbiBuiltIn_MidB})
      EXPECT_EQ(VariantOutcome([&](VARIANT* r) { mid(r, Make(c.value), c.a, c.b); }), c.mid);
  }
}

struct MidStatementCase {
  std::string variable, source;
  int32_t start, length;
  std::string result;  // the variable afterwards, or "error N"
};

void ExpectMidStatements(const std::vector<MidStatementCase>& cases, bool bytes) {
  for (const MidStatementCase& c : cases) {
    SCOPED_TRACE(c.variable + " " + c.source + " " + std::to_string(c.start));
    StringVariable variable(c.variable);
    auto statement = bytes ? ZbiBuiltIn_MidBStmt_ : ZbiBuiltIn_MidStmt_;
    int32_t error =
        RaisedBy([&] { statement(&variable.value, Temporary(c.source), c.start, c.length); });
    // A raised error replaces the text in the comparison, so rows that expect an error do not
    // check the variable.
    EXPECT_EQ(error ? "error " + std::to_string(error) : variable.Text(), c.result);
  }
}

// The count replaced is the smallest of the length, the source and the room left: from 5 with
// length 9 and a source of 3, two characters fit. A length of 0 changes nothing, even at start 0.
// Otherwise the start must lie within the text, so an empty variable has no valid start.
const std::vector<MidStatementCase> kAsciiMidStatements = {
    {"abcdef", "XYZ", 2, 2, "aXYdef"},
    {"abcdef", "XYZ", 5, 9, "abcdXY"},
    {"abcdef", "X", 2, 9, "aXcdef"},
    {"abcdef", "x", 2, 0, "abcdef"},
    {"abcdef", "x", 0, 0, "abcdef"},
    {"abcdef", "x", 7, 1, "error 5"},
    {"abcdef", "x", 0, 1, "error 5"},
    {"abcdef", "x", 1, -1, "error 5"},
    {"", "x", 1, 1, "error 5"},
};

TEST_F(TextPartTest, MidStatementReplacesInPlace) {
  ExpectMidStatements(kAsciiMidStatements, false);
  ExpectMidStatements(kAsciiMidStatements, true);
}

// The variable keeps its characters; its bytes may change.
TEST_F(TextPartTest, MidStatementReplacesCharactersInAMultibytePage) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  ExpectMidStatements(kAsciiMidStatements, false);
  // The first variable keeps three characters but grows from four bytes to seven; the second
  // shrinks from five to three. The last has four bytes but only two characters, so start 3 is out
  // of range.
  ExpectMidStatements({{"a\u00E9c", "\u20AC\u20AC\u20AC", 2, 9, "a\u20AC\u20AC"},
                       {"\u20ACbc", "x", 1, 1, "xbc"},
                       {"\u00E9\u00E9", "x", 3, 1, "error 5"}},
                      false);
  // The bytes C3 A9 C3 A9 lose the middle two, which leaves halves of both characters around "xy".
  ExpectMidStatements({{"\u00E9\u00E9", "xy", 2, 2, "\xC3xy\xA9"}}, true);
}

TEST_F(TextPartTest, MidStatementReplacesDoubleByteCharactersWhole) {
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  // The first variable shrinks from four bytes to three, the second grows from three to five.
  ExpectMidStatements({{"a\xB0\xA1" "c", "xy", 2, 1, "axc"},
                       {"abc", "\xB0\xA1\xB0\xA1", 2, 9, "a\xB0\xA1\xB0\xA1"}},
                      false);
}

TEST_F(TextPartTest, MidStatementOnAVariant) {
  // Replacing the pair by "x" shortens the text by a unit but not by a character. A number becomes
  // a String once it is changed. A Null variable raises error 94, unlike Left, Right and Mid,
  // which pass Null on.
  struct Case {
    Sample variable, source;
    int32_t start, length;
    std::string result;
  } cases[] = {
      {Str(u"a\U0001D11Ec"), Str(u"xyz"), 2, 9, "String \"axy\""},
      {Str(u"abc"), Str(u"\U0001D11E"), 3, 1, "String \"ab\\u55348\\u56606\""},
      {I4(1234), I2(9), 2, 1, "String \"1934\""},
      {Str(u"abc"), Str(u"x"), 4, 1, "error 5"},
      {Str(u"abc"), Str(u"x"), 1, 0, "String \"abc\""},
      {Null(), Str(u"x"), 1, 1, "error 94"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.variable));
    for (auto statement : {ZbiBuiltIn_MidStmt, ZbiBuiltIn_MidBStmt}) {
      EXPECT_EQ(VariantOutcome([&](VARIANT* v) {
                  *v = Make(c.variable);
                  statement(v, Make(c.source), c.start, c.length);
                }),
                c.result);
    }
  }
}

struct SetCase {
  std::string variable, source, lset, rset;
};

void ExpectSets(const std::vector<SetCase>& cases) {
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.variable + " " + c.source);
    // Both statements overwrite their variable, so each gets its own copy of the same text.
    StringVariable left(c.variable), right(c.variable);
    char* buffer = left.value.text;
    ZbiBuiltIn_LSet_(&left.value, Temporary(c.source));
    ZbiBuiltIn_RSet_(&right.value, Temporary(c.source));
    EXPECT_EQ(left.Text(), c.lset);
    EXPECT_EQ(right.Text(), c.rset);
    // LSet must write into the existing buffer: the variable's byte length is fixed, so there is
    // no cause to allocate another.
    EXPECT_EQ(left.value.text, buffer);
  }
}

TEST_F(TextPartTest, LSetAndRSetKeepTheVariablesBytes) {
  // A source that is too long loses its end in both statements; RSet does not keep the right-hand
  // part. An empty source fills the variable with blanks.
  ExpectSets({{"xyz", "abcdef", "abc", "abc"},
              {"xyz", "ab", "ab ", " ab"},
              {"xyz", "", "   ", "   "},
              {"", "ab", "", ""}});
}

// A source longer than the variable keeps its whole characters, left-aligned.
TEST_F(TextPartTest, LSetAndRSetFitWholeCharacters) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  // The width is counted in bytes: in three bytes a two-byte character leaves one blank. When only
  // half of a character would fit, it is left out and a blank takes its place, so "ab" becomes "a
  // ".
  ExpectSets({{"abc", "\u00E9", "\u00E9 ", " \u00E9"},
              {"ab", "a\u00E9", "a ", "a "},
              {"abc", "\u00E9\u00E9", "\u00E9 ", "\u00E9 "}});
}

TEST_F(TextPartTest, LSetAndRSetFitWholeDoubleByteCharacters) {
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  // Two characters need four bytes and only one fits in three, so RSet aligns left as well. The
  // single character fits whole and RSet moves it to the right.
  ExpectSets({{"abc", "\xB0\xA1\xB0\xA1", "\xB0\xA1 ", "\xB0\xA1 "},
              {"abc", "\xB0\xA1", "\xB0\xA1 ", " \xB0\xA1"}});
}

TEST_F(TextPartTest, LSetAndRSetOfVariantsAlignInCharacters) {
  // Variants are measured in characters, not units: the pair counts once, so the second variable
  // is three wide and "ab" gets one blank. The number 100 is three wide as text.
  struct Case {
    Sample variable, source;
    std::string lset, rset;
  } cases[] = {
      {Str(u"xyz"), Str(u"abcdef"), "String \"abc\"", "String \"abc\""},
      {Str(u"x\U0001D11Ez"), Str(u"ab"), "String \"ab \"", "String \" ab\""},
      {I2(100), Str(u"\U0001D11E"), "String \"\\u55348\\u56606  \"",
       "String \"  \\u55348\\u56606\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.variable));
    EXPECT_EQ(VariantOutcome([&](VARIANT* v) { *v = Make(c.variable); ZbiBuiltIn_LSet(v, Make(c.source)); }),
              c.lset);
    EXPECT_EQ(VariantOutcome([&](VARIANT* v) { *v = Make(c.variable); ZbiBuiltIn_RSet(v, Make(c.source)); }),
              c.rset);
  }
}

TEST_F(TextPartTest, LSetOfRecordsCopiesTheSmallerSize) {
  char target[] = "xxxxxx";
  char source[] = "abcdefgh";
  // Each size follows its own buffer. The smaller, 4, limits the copy, and the rest of the target
  // stays as it was.
  ZbiBuiltIn_LSetRecord(target, 4, source, 8);
  EXPECT_STREQ(target, "abcdxx");
  // Now the source is the smaller: two bytes, "fg", replace "ab", and the "cd" of the first copy
  // remains.
  ZbiBuiltIn_LSetRecord(target, 6, source + 5, 2);
  EXPECT_STREQ(target, "fgcdxx");
}

}  // namespace
