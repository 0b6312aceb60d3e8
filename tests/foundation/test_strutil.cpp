/*
 * Pins down the text helpers of zustrutil.h: lengths, searches, tokens, comparisons, copies,
 * pattern fills, decimal-point conversion and hexadecimal scanning. Behaviour shared by all pages
 * runs once per locale through a parameterized fixture, while the multibyte tests select UTF-8 or
 * GBK in their bodies and skip where it is not installed. The selected locale outlives a single
 * call, so a test that changes it holds a RestoreEngineLocale made before the change. The decimal
 * separator is remembered between calls too, and its fixture drops it before and after each test.
 * Expected positions are byte offsets from the start of the text, whereas lengths and counts are
 * in characters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zustrutil.h"
#include "tests/platform/engine_locale.h"
#include "tests/platform/profile_fixture.h"

namespace {

// Each EveryPageTest case runs once per entry, so its expectations must hold in a single-byte, a
// UTF-8 and a double-byte page alike.
const TestLocale AllPages[] = {Latin1Locale, Utf8Locale, GbkLocale};

// Behaviour that is the same in every kind of page, on ASCII text.
class EveryPageTest : public testing::TestWithParam<TestLocale> {
protected:
  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running, so the bodies can rely on the
    // selected page without checking it.
    if (!SelectTestLocale(GetParam())) {
      GTEST_SKIP() << "no " << GetParam().label << " locale is installed (scripts/setup.sh)";
    }
  }

private:
  // As a member it is built before SetUp selects the page and destroyed after the body has ended,
  // also when the test is skipped.
  RestoreEngineLocale restore_;
};

// The names that TestLocaleName gives must be unique and made of letters, digits and underscores,
// because googletest builds the test names from them.
INSTANTIATE_TEST_SUITE_P(Pages, EveryPageTest, testing::ValuesIn(AllPages), TestLocaleName);

TEST_P(EveryPageTest, LengthsAndAdvance) {
  EXPECT_EQ(ZuStrLen(nullptr), 0);
  EXPECT_EQ(ZuStrLen("abc"), 3);
  EXPECT_EQ(ZuStrCharLen(nullptr), 0);
  EXPECT_EQ(ZuStrCharLen(""), 0);
  EXPECT_EQ(ZuStrCharLen("abc"), 3);
  const char* text = "abc";
  EXPECT_EQ(ZuStrCharAdvance(text, 0), text);
  // Three steps land on the terminator, which is still a valid position; only a step beyond it
  // gives NULL.
  EXPECT_EQ(ZuStrCharAdvance(text, 3), text + 3);
  EXPECT_EQ(ZuStrCharAdvance(text, 4), nullptr);  // the text ends first
  EXPECT_EQ(ZuStrCharAdvance(nullptr, 1), nullptr);
}

TEST_P(EveryPageTest, SearchesAndTheirNullRules) {
  const char* text = "a.b.c";
  EXPECT_EQ(ZuStrChr(text, "."), text + 1);
  EXPECT_EQ(ZuStrRChr(text, "."), text + 3);
  EXPECT_EQ(ZuStrStr(text, "b.c"), text + 2);
  // The place in the text decides, not the order in the set: 'b' at offset 2 comes before 'c' at
  // offset 4.
  EXPECT_EQ(ZuStrPBrk(text, "cb"), text + 2);
  EXPECT_EQ(ZuStrChr(text, "x"), nullptr);
  EXPECT_EQ(ZuStrRChr(text, "x"), nullptr);
  EXPECT_EQ(ZuStrStr(text, "c.d"), nullptr);
  EXPECT_EQ(ZuStrPBrk(text, "xyz"), nullptr);
  // The cast gives both list elements the same type, without which the list would not compile. An
  // empty search text finds nothing here, unlike strstr, which would return the start of the text.
  for (const char* other : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EQ(ZuStrChr(text, other), nullptr);
    EXPECT_EQ(ZuStrChr(other, "a"), nullptr);
    EXPECT_EQ(ZuStrRChr(text, other), nullptr);
    EXPECT_EQ(ZuStrStr(text, other), nullptr);
    EXPECT_EQ(ZuStrStr(other, "a"), nullptr);
    EXPECT_EQ(ZuStrPBrk(text, other), nullptr);
    EXPECT_EQ(ZuStrPBrk(other, "a"), nullptr);
  }
}

// Splits the text with ZuStrTok as a caller does: the text once, then NULL.
std::vector<std::string> Tokens(std::string text, const char* delimiters) {
  // The text parameter is a private copy, so the tokenizer may write into it. Each token is copied
  // out before that buffer goes away on return.
  std::vector<std::string> tokens;
  for (char* token = ZuStrTok(text.data(), delimiters); token;
       token = ZuStrTok(nullptr, delimiters)) {
    tokens.emplace_back(token);
  }
  EXPECT_EQ(ZuStrTok(nullptr, delimiters), nullptr);  // stays at the end
  return tokens;
}

TEST_P(EveryPageTest, TokenizerKeepsItsPosition) {
  using Words = std::vector<std::string>;
  // Leading, adjacent and trailing delimiters produce no empty tokens.
  EXPECT_EQ(Tokens("  one two|three||", " |"), (Words{"one", "two", "three"}));
  EXPECT_EQ(Tokens("||", "|"), Words{});
  EXPECT_EQ(Tokens("", "|"), Words{});
  // Without delimiters nothing can be split, so the whole text is one token.
  EXPECT_EQ(Tokens("a b", ""), Words{"a b"});
}

// The order is the exact expected result, -1, 0 or 1, not just a sign.
struct OrderCase {
  const char* a;
  const char* b;
  int order;
};

TEST_P(EveryPageTest, CaseInsensitiveOrder) {
  const char* same = "Same";
  // The pair "_" and "A" fixes the direction of the folding: '_' is 0x5F, between 'A' (0x41) and
  // 'a' (0x61), so it sorts first only if letters are compared in lower case.
  const OrderCase cases[] = {
      {"abc", "ABD", -1}, {"ABC", "abc", 0},  {"_", "A", -1},  {"A", "_", 1},
      {"ab", "abc", -1},  {"abc", "ab", 1},   {"", "", 0},     {nullptr, "a", -1},
      {"a", nullptr, 1},  {nullptr, nullptr, 0}, {same, same, 0},
  };
  for (const OrderCase& c : cases) {
    // All pairs fail on this one line, so the message has to say which pair it was.
    EXPECT_EQ(ZuStrICmp(c.a, c.b), c.order) << (c.a ? c.a : "NULL") << " / " << (c.b ? c.b : "NULL");
  }
}

TEST_P(EveryPageTest, OrdinaryAndCollatingOrderFollowTheNullRules) {
  const char* same = "x";
  // NULL sorts before even an empty text, and two NULLs are equal.
  const OrderCase cases[] = {{"abc", "abd", -1}, {"b", "a", 1},          {"a", "a", 0},
                             {nullptr, "", -1},  {"", nullptr, 1},        {nullptr, nullptr, 0},
                             {same, same, 0}};
  for (const OrderCase& c : cases) {
    EXPECT_EQ(ZuStrCmp(c.a, c.b), c.order);
    EXPECT_EQ(ZuStrCollate(c.a, c.b), c.order);
    // ZuStrColl is held to the sign of its result only, which is reduced to -1, 0 or 1 here; the
    // two functions above must return exactly these numbers.
    EXPECT_EQ(ZuStrColl(c.a, c.b) > 0 ? 1 : ZuStrColl(c.a, c.b) < 0 ? -1 : 0, c.order);
  }
  // ZuStrColl cannot be found by its name through this lookup.
  EXPECT_EQ(ZuFindStringFunction("ZuStrColl"), nullptr);
}

TEST_P(EveryPageTest, CountedAndLowerCaseComparisons) {
  const char* same = "Q";
  // The first eleven characters agree apart from case; the '!' is the twelfth and is not reached.
  EXPECT_EQ(ZuStrNIEqual("HELLO world", "hello WORLD!", 11), 1);
  EXPECT_EQ(ZuStrNIEqual("HELLO", "help", 3), 1);
  EXPECT_EQ(ZuStrNIEqual("HELLO", "help", 4), 0);
  EXPECT_EQ(ZuStrNIEqual("ab", "AB", 5), 1);   // both end together
  EXPECT_EQ(ZuStrNIEqual("ab", "ABC", 5), 0);  // one ends first
  // A count of 0 compares nothing, so even different texts are equal.
  EXPECT_EQ(ZuStrNIEqual("a", "b", 0), 1);
  EXPECT_EQ(ZuStrNIEqual(nullptr, "b", 1), 0);
  EXPECT_EQ(ZuStrNIEqual(same, same, 1), 1);

  // Only the first text is mapped to lower case, so a caller must pass the second one in lower
  // case already.
  EXPECT_EQ(ZuStrEqualLower("END", "end"), 1);
  EXPECT_EQ(ZuStrEqualLower("END", "End"), 0);  // the second text is not mapped
  EXPECT_EQ(ZuStrEqualLower("END", "en"), 0);
  EXPECT_EQ(ZuStrEqualLower(nullptr, "end"), 0);
  EXPECT_EQ(ZuStrEqualLower(same, same), 1);
  EXPECT_EQ(ZuStrNEqualLower("ENDIF", "end", 3), 1);
  // The fourth step sets 'i' against the end of "end", which makes the texts unequal.
  EXPECT_EQ(ZuStrNEqualLower("ENDIF", "end", 4), 0);
  EXPECT_EQ(ZuStrNEqualLower("X", "y", 0), 1);

  EXPECT_EQ(ZuStrCmpLower("LOOP", "loop"), 0);
  // Only the sign is checked, because the size of the result depends on the kind of page, as the
  // next test shows.
  EXPECT_LT(ZuStrCmpLower("LOOK", "loop"), 0);
  EXPECT_GT(ZuStrCmpLower("LOOP", "Loop"), 0);  // 'l' against 'L'
  EXPECT_EQ(ZuStrCmpLower(nullptr, "a"), -1);
  EXPECT_EQ(ZuStrCmpLower("a", nullptr), 1);
}

TEST(StrCmpLower, SingleBytePageGivesTheDifference) {
  RestoreEngineLocale restore;
  ASSERT_TRUE(CodePageSelect("C"));
  // The texts first differ in the fourth character: 'K' becomes 'k' (107), and less 'p' (112) that
  // gives -5. The UTF-8 page below reports the same pair as -1.
  EXPECT_EQ(ZuStrCmpLower("LOOK", "loop"), 'k' - 'p');
  // Selected after the single-byte check, so that check still runs where no UTF-8 locale is
  // installed.
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  EXPECT_EQ(ZuStrCmpLower("LOOK", "loop"), -1);
}

// Selects no page itself. The member outlives the test body, so the locale is put back even when
// the selection macro leaves the body early.
class MultibyteTextTest : public testing::Test {
  RestoreEngineLocale restore_;
};

TEST_F(MultibyteTextTest, Utf8WalksWholeCharacters) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  // The characters start at byte offsets 0, 1, 3, 7 and 9, so five characters take ten bytes.
  const char* text = "a\xC3\xA9\xF0\x9F\x98\x80\xC3\xA9z";  // a é 😀 é z
  EXPECT_EQ(ZuStrCharLen(text), 5);
  EXPECT_EQ(ZuStrCharAdvance(text, 2), text + 3);
  EXPECT_EQ(ZuStrChr(text, "\xC3\xA9"), text + 1);
  EXPECT_EQ(ZuStrRChr(text, "\xC3\xA9"), text + 7);
  EXPECT_EQ(ZuStrStr(text, "\xF0\x9F\x98\x80"), text + 3);
  EXPECT_EQ(ZuStrPBrk(text, "z\xF0\x9F\x98\x80"), text + 3);
  EXPECT_EQ(ZuStrChr(text, "\xA9"), nullptr);  // a continuation byte is no character
  // One invalid byte makes the whole count 0, although two good characters precede it.
  EXPECT_EQ(ZuStrCharLen("ab\xFF"), 0);
  // The literal is split because 'b' is a hexadecimal digit and would otherwise be read into the
  // escape.
  const char* invalid = "\xFF" "b";
  EXPECT_EQ(ZuStrCharAdvance(invalid, 1), invalid + 1);  // an invalid byte counts as one
}

TEST_F(MultibyteTextTest, Utf8CaseFollowsTheEngineLocale) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  EXPECT_EQ(ZuStrICmp("\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"), 0);  // ÉTÉ, été
  EXPECT_EQ(ZuStrEqualLower("\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"), 1);
  // The count is in characters: É and T are two characters in three bytes, and the differing 'x'
  // and 'y' come third.
  EXPECT_EQ(ZuStrNIEqual("\xC3\x89Tx", "\xC3\xA9ty", 2), 1);
  EXPECT_EQ(ZuStrICmp("\xC3\xA9", "\xC3\xAA"), -1);   // é before ê
  EXPECT_EQ(ZuStrICmp("a\xFF", "A\xFF"), 0);           // invalid bytes compare as themselves
  // C3 BF is U+00FF, the same number as the stray byte FF. The result 1 shows that the byte is not
  // taken for that character.
  EXPECT_EQ(ZuStrICmp("a\xFF", "A\xC3\xBF"), 1);       // ... and above every character
}

TEST_F(MultibyteTextTest, Utf8TokenizerNeverSplitsACharacter) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  // The delimiter is the middle dot (C2 B7); the division sign (C3 B7) ends
  // with the same byte and stays whole.
  EXPECT_EQ(Tokens("\xC3\xA9\xC2\xB7x\xC2\xB7\xC2\xB7y", "\xC2\xB7"),
            (std::vector<std::string>{"\xC3\xA9", "x", "y"}));
  // A bytewise split would cut at B7 and return the lone byte C3.
  EXPECT_EQ(Tokens("\xC3\xB7", "\xC2\xB7"), (std::vector<std::string>{"\xC3\xB7"}));
}

TEST_F(MultibyteTextTest, GbkTrailBytesAreNeverMatched) {
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  // 丂 is 81 40 ('@' as trail byte), 亅 is 81 7C ('|'), 乗 is 81 5C ('\').
  const char* text = "\x81\x40\x81\x7C\x81\x5C";
  EXPECT_EQ(ZuStrCharLen(text), 3);
  EXPECT_EQ(ZuStrChr(text, "@"), nullptr);
  EXPECT_EQ(ZuStrRChr(text, "\\"), nullptr);
  // The bytes 40 81 do occur at offset 1, but they straddle the first and the second character.
  EXPECT_EQ(ZuStrStr(text, "@\x81"), nullptr);
  EXPECT_EQ(ZuStrPBrk(text, "|\\@"), nullptr);
  EXPECT_EQ(ZuStrChr(text, "\x81\x7C"), text + 2);
  EXPECT_EQ(ZuStrChr("a@", "@"), ZuStrChr("a@", "a") + 1);
  // The first 7C is a trail byte and stays in its token; the next one is a real '|' and ends it.
  EXPECT_EQ(Tokens("\x81\x7C|\xD6\xD0| \x81\x40", "| "),
            (std::vector<std::string>{"\x81\x7C", "\xD6\xD0", "\x81\x40"}));
}

TEST_F(MultibyteTextTest, GbkLoneLeadByteEndsTheCount) {
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  EXPECT_EQ(ZuStrCharLen("\xD6\xD0" "a"), 2);
  // The last D6 has no trail byte before the terminator, so the count is 0 instead of 2.
  EXPECT_EQ(ZuStrCharLen("\xD6\xD0" "a\xD6"), 0);
  EXPECT_EQ(ZuStrChr("a\xD6", "b"), nullptr);
  EXPECT_EQ(ZuStrRChr("a\xD6", "a"), nullptr);  // the walk ends on an invalid sequence
  EXPECT_EQ(ZuStrICmp("\xD6\xD0" "A", "\xD6\xD0" "a"), 0);
  EXPECT_EQ(ZuStrICmp("_", "A"), -1);
}

TEST(StrDup, CopiesIntoTheAllocatorsBlocks) {
  EXPECT_EQ(ZuStrDup(nullptr), nullptr);
  // An empty text still gets a block of its own, which the caller gives back with ZuFree like any
  // other copy; only NULL gives NULL.
  char* empty = ZuStrDup("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');
  ZuFree(empty);
  char* copy = ZuStrDup("text");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "text");
  ZuFree(copy);
}

struct FillCase {
  std::string pattern;
  size_t length;
};

class FillPatternTest : public testing::TestWithParam<FillCase> {};

TEST_P(FillPatternTest, ByteIHoldsPatternByteIModP) {
  const FillCase& c = GetParam();
  std::string area(c.length + 1, '#');  // one guard byte behind the area
  EXPECT_EQ(ZuFillPattern(area.data(), c.pattern.data(), c.pattern.size(), c.length), area.data());
  // ASSERT stops at the first wrong byte, where EXPECT could report up to a thousand.
  for (size_t i = 0; i < c.length; ++i) ASSERT_EQ(area[i], c.pattern[i % c.pattern.size()]) << i;
  EXPECT_EQ(area[c.length], '#');
}

// The sizes cover whole copies ("abc" into 9), a partial last copy ("abc" into 22 is seven copies
// and one byte), and areas equal to or shorter than the pattern.
INSTANTIATE_TEST_SUITE_P(Sizes, FillPatternTest,
                         testing::Values(FillCase{"ab", 5}, FillCase{"abc", 9}, FillCase{"x", 7},
                                         FillCase{"abcdef", 4}, FillCase{"abc", 3},
                                         FillCase{"abc", 22}, FillCase{"abcde", 1000},
                                         FillCase{"ab", 1}));

TEST(FillPattern, GivesExactTextsAndIgnoresEmptyArguments) {
  char area[10] = "---------";
  // The fill writes no terminator: five bytes change and the four dashes after them stay.
  ZuFillPattern(area, "ab", 2, 5);
  EXPECT_STREQ(area, "ababa----");
  ZuFillPattern(area, "xyz", 3, 9);
  EXPECT_STREQ(area, "xyzxyzxyz");
  // An empty pattern, a length of 0 and a NULL pattern each leave the area as it was.
  ZuFillPattern(area, "q", 0, 9);
  ZuFillPattern(area, "q", 1, 0);
  ZuFillPattern(area, nullptr, 1, 9);
  EXPECT_STREQ(area, "xyzxyzxyz");
  EXPECT_EQ(ZuFillPattern(nullptr, "q", 1, 9), nullptr);
}

// The decimal-point conversion over a profile that names the separator.
class DecimalPointTest : public IntlProfileFixture {
protected:
  void SetUp() override {
    IntlProfileFixture::SetUp();
    // Drops a separator that an earlier test in this process may have read, so that the profile
    // written by the test counts.
    ZuForgetDecimalSeparator();
  }
  void TearDown() override {
    IntlProfileFixture::TearDown();
    ZuForgetDecimalSeparator();
  }

  std::string Convert(const char* text, int toPoint, size_t bufferSize = 64) {
    // The buffer always has 64 bytes; bufferSize is only what the function is told, so it must not
    // exceed 64.
    std::string buffer(64, '#');
    EXPECT_EQ(ZuConvertDecimalPoint(text, buffer.data(), bufferSize, toPoint), 1);
    return buffer.c_str();
  }

  RestoreEngineLocale restore_;
};

TEST_F(DecimalPointTest, ConvertsTheFirstOccurrenceOnly) {
  ASSERT_TRUE(CodePageSelect("C"));
  WriteWinIni("[intl]\nsDecimal=,\n");
  // With toPoint 0 the point becomes the separator, with 1 the separator becomes the point.
  // "1.5,2" stays as it is with toPoint 1, because a point already precedes the comma.
  struct {
    const char* text;
    int toPoint;
    const char* expected;
  } cases[] = {
      {"3.5", 0, "3,5"},     {"3,5", 1, "3.5"},   {"1.5,2", 1, "1.5,2"}, {"1,5,2", 1, "1.5,2"},
      {"1.5.2", 0, "1,5.2"}, {"35", 0, "35"},     {"35", 1, "35"},       {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.text, c.toPoint), c.expected) << c.text;
}

TEST_F(DecimalPointTest, ReadsTheSeparatorOncePerProcess) {
  ASSERT_TRUE(CodePageSelect("C"));
  EXPECT_EQ(Convert("3.5", 0), "3.5");  // no profile: "."
  WriteWinIni("[intl]\nsDecimal=,\n");
  EXPECT_EQ(Convert("3.5", 0), "3.5");  // still the separator read first
  // A changed profile takes effect only after this call.
  ZuForgetDecimalSeparator();
  EXPECT_EQ(Convert("3.5", 0), "3,5");
  WriteWinIni("[intl]\nsDecimal=\n");  // empty: the default
  ZuForgetDecimalSeparator();
  EXPECT_EQ(Convert("3.5", 0), "3.5");
}

TEST_F(DecimalPointTest, WritesBoundedAndInPlace) {
  ASSERT_TRUE(CodePageSelect("C"));
  WriteWinIni("[intl]\nsDecimal=,;\n");  // the first character counts
  // The size includes the terminator: two digits, the comma and the terminator fill four bytes.
  EXPECT_EQ(Convert("12.5", 0, 4), "12,");
  EXPECT_EQ(Convert("12.5", 0, 1), "");
  std::string buffer(8, '#');
  // A size of 0 leaves no room even for a terminator, so nothing is written, yet the call
  // succeeds.
  EXPECT_EQ(ZuConvertDecimalPoint("1.5", buffer.data(), 0, 0), 1);
  EXPECT_EQ(buffer, std::string(8, '#'));
  char inPlace[] = "1,25";
  EXPECT_EQ(ZuConvertDecimalPoint(inPlace, inPlace, sizeof inPlace, 1), 1);
  EXPECT_STREQ(inPlace, "1.25");
  EXPECT_EQ(ZuConvertDecimalPoint(nullptr, buffer.data(), 8, 0), 0);
  EXPECT_EQ(ZuConvertDecimalPoint("1.5", nullptr, 8, 0), 0);
}

TEST_F(DecimalPointTest, MultibyteSeparatorIsNeverCut) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  WriteWinIni("[intl]\nsDecimal=\xD9\xAB\n");  // the Arabic decimal separator
  EXPECT_EQ(Convert("3.25", 0), "3\xD9\xAB" "25");
  EXPECT_EQ(Convert("3\xD9\xAB" "25", 1), "3.25");
  // One digit, the two separator bytes and the terminator fit exactly into four bytes.
  EXPECT_EQ(Convert("3.25", 0, 4), "3\xD9\xAB");
  // The output ends at the separator that does not fit; the digits behind it are not moved up.
  EXPECT_EQ(Convert("3.25", 0, 3), "3");  // the separator does not fit whole
}

}  // namespace

namespace {

TEST_P(EveryPageTest, CaseInsensitiveSearches) {
  const char* text = "Hello World";
  EXPECT_EQ(ZuStrIStr(text, "WORLD"), text + 6);
  EXPECT_EQ(ZuStrIStr(text, "hello w"), text);
  EXPECT_EQ(ZuStrIStr(text, "worlds"), nullptr);  // the text ends first
  EXPECT_EQ(ZuStrIChr(text, "w"), text + 6);
  EXPECT_EQ(ZuStrIChr(text, "LX"), text + 2);  // only the first character counts
  EXPECT_EQ(ZuStrIChr(text, "z"), nullptr);
  for (const char* other : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EQ(ZuStrIChr(text, other), nullptr);
    EXPECT_EQ(ZuStrIChr(other, "h"), nullptr);
    EXPECT_EQ(ZuStrIStr(text, other), nullptr);
    EXPECT_EQ(ZuStrIStr(other, "h"), nullptr);
  }
}

// A trail byte that is an ASCII letter: GBK reads 81 41 as one character,
// the other pages see the letter A in it.
TEST_P(EveryPageTest, CaseInsensitiveSearchesWalkWholeCharacters) {
  const char* text = "\x81\x41" "b";
  // In GBK the byte 41 belongs to the character before it, so only the 'b' at offset 2 can match;
  // in the other pages "Ab" starts at offset 1.
  const bool doubleByte = CodePageGetKind() == CodePageKind::DoubleByte;
  EXPECT_EQ(ZuStrIChr(text, "a"), doubleByte ? nullptr : text + 1);
  EXPECT_EQ(ZuStrIStr(text, "AB"), doubleByte ? nullptr : text + 1);
  EXPECT_EQ(ZuStrIChr(text, "B"), text + 2);
}

TEST_F(MultibyteTextTest, Utf8CaseInsensitiveSearchesFoldWholeCharacters) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  const char* text = "x\xC3\x89T\xC3\x89";  // xÉTÉ
  EXPECT_EQ(ZuStrIStr(text, "\xC3\xA9t\xC3\xA9"), text + 1);  // été
  EXPECT_EQ(ZuStrIChr(text, "\xC3\xA9"), text + 1);
  EXPECT_EQ(ZuStrIChr(text, "\xA9"), nullptr);  // a continuation byte is no character
}

TEST(ScanHex, ReadsDigitsOfEitherCaseAfterWhiteSpace) {
  // Starts at a nonzero value, so that a result of 0 must have been written by the scan.
  uint32_t value = 7;
  const char* text = " \t1aF;";
  // Two blanks and three digits are consumed, and the result points at the ';'.
  EXPECT_EQ(ZuScanHex(text, &value), text + 5);
  EXPECT_EQ(value, 0x1AFu);
  const char* none = "g1";
  // Without a digit the scan returns its starting point and sets the value to 0.
  EXPECT_EQ(ZuScanHex(none, &value), none);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(ZuScanHex(nullptr, &value), nullptr);
  EXPECT_EQ(value, 0u);
}

TEST(ScanHex, WrapsAtThirtyTwoBitsAndReadsPointerWideValues) {
  uint32_t value = 0;
  ZuScanHex("123456789", &value);  // nine digits: the leading 1 falls off
  EXPECT_EQ(value, 0x23456789u);
  uintptr_t wide = 0;
  const char* text = "123456789abcdef0";
  EXPECT_EQ(ZuScanHexValue(text, &wide), text + 16);
  // The braces forbid a narrowing conversion, so this line needs pointers of 64 bits to compile.
  EXPECT_EQ(wide, uintptr_t{0x123456789ABCDEF0});
  // The leading 1 is shifted out at the top, which leaves all bits set.
  ZuScanHexValue("1ffffffffffffffff", &wide);
  EXPECT_EQ(wide, UINTPTR_MAX);
}

}  // namespace
