/*
 * Exercises the code-page functions under single-byte, UTF-8 and GBK locales: how a page is
 * chosen, how single characters and whole texts convert, and how case mapping, folding and
 * collation behave. The selected locale is state shared by the whole process, so a test selects
 * its locale before calling anything else, and the fixtures put the environment's locale back
 * afterwards. Table-driven suites cover characters, invalid bytes, unencodable codes and lossy
 * text, and skip a case whose locale is not installed. Conversions are checked in both directions
 * where the text survives, with a flag reporting whether anything was dropped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/codepage.h"
#include "tests/platform/engine_locale.h"

namespace {

class CodePageTest : public testing::Test {
  // Its destructor runs with the fixture, after the test body, so the locale comes back even when
  // the body returns early through a skip or a failed ASSERT.
  RestoreEngineLocale restore_;
};

// Each kind of page, as its locale's charset decides it.
struct PageKindCase {
  TestLocale locale;
  CodePageKind kind;
  // Compared as text, so the spelling has to match what the page reports; the "C" locale is
  // expected to report ISO-8859-1.
  const char* charset;
  int maxCharLen;
};

class PageKindTest : public testing::TestWithParam<PageKindCase> {
  RestoreEngineLocale restore_;
};

TEST_P(PageKindTest, KindCharsetAndLongestCharacter) {
  const PageKindCase& c = GetParam();
  // The skip returns from the enclosing function, so the macro has to stand in the test body
  // itself; inside a helper it would end only the helper.
  SELECT_LOCALE_OR_SKIP(c.locale);
  EXPECT_EQ(CodePageGetKind(), c.kind);
  EXPECT_STREQ(CodePageCharsetName(), c.charset);
  EXPECT_EQ(CodePageMaxCharLen(), c.maxCharLen);
}

// The label alone names a case here because each locale appears once; the suites below append the
// index, since they repeat locales and test names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageKindTest,
    testing::Values(PageKindCase{Latin1Locale, CodePageKind::SingleByte, "ISO-8859-1", 1},
                    PageKindCase{Utf8Locale, CodePageKind::Utf8, "UTF-8", 4},
                    PageKindCase{GbkLocale, CodePageKind::DoubleByte, "GBK", 2}),
    [](const auto& info) { return std::string(info.param.locale.label); });

// A first selection that succeeds is needed, so that the refused one has a known page to leave in
// place.
TEST_F(CodePageTest, UnknownLocaleIsRefusedAndKeepsTheChoice) {
  ASSERT_TRUE(CodePageSelect("C"));
  EXPECT_FALSE(CodePageSelect("xx_NOWHERE.UTF-8"));
  EXPECT_STREQ(CodePageCharsetName(), "ISO-8859-1");
}

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    // The old value is copied because setenv may invalidate the pointer getenv returned.
    if (old) old_ = old, hadOld_ = true;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // Nested instances unwind in reverse order, so an inner one puts back the value the outer one
  // had set; a variable that was unset before is unset again.
  ~ScopedEnv() { hadOld_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

TEST_F(CodePageTest, EnvironmentChoosesByLcAllThenLcCtypeThenLang) {
  // Used only to learn whether both locales are installed; the page left selected is replaced by
  // the first choice from the environment below.
  if (!SelectTestLocale(GbkLocale) || !CodePageSelect("C.UTF-8")) {
    GTEST_SKIP() << "the GBK and C.UTF-8 locales are needed (scripts/setup.sh)";
  }
  // LC_ALL is cleared first, since a value from the caller's environment would override the other
  // two. These locals are destroyed before the fixture, so its final selection reads the original
  // environment.
  ScopedEnv all("LC_ALL", nullptr);
  ScopedEnv ctype("LC_CTYPE", "zh_CN.GBK");
  ScopedEnv lang("LANG", "C.UTF-8");
  ASSERT_TRUE(CodePageSelect(nullptr));
  EXPECT_STREQ(CodePageCharsetName(), "GBK");
  {
    // LC_CTYPE still names GBK here, so a UTF-8 result shows that LC_ALL takes precedence.
    ScopedEnv allUtf8("LC_ALL", "C.UTF-8");
    ASSERT_TRUE(CodePageSelect(""));
    EXPECT_STREQ(CodePageCharsetName(), "UTF-8");
  }
  {
    // LC_ALL is unset again once the block above has closed; with LC_CTYPE gone too, LANG decides.
    ScopedEnv noCtype("LC_CTYPE", nullptr);
    ASSERT_TRUE(CodePageSelect(nullptr));
    EXPECT_STREQ(CodePageCharsetName(), "UTF-8");
  }
}

// An unknown locale passed by name is refused, but one found in the environment still gives
// success, with the "C" page selected.
TEST_F(CodePageTest, UninstalledEnvironmentLocaleFallsBackToC) {
  ScopedEnv all("LC_ALL", "xx_NOWHERE.UTF-8");
  ASSERT_TRUE(CodePageSelect(nullptr));
  EXPECT_EQ(CodePageGetKind(), CodePageKind::SingleByte);
  EXPECT_STREQ(CodePageCharsetName(), "ISO-8859-1");
}

// One character read from bytes: its length and code, and the same bytes
// written back from the code.
struct CharacterCase {
  TestLocale locale;
  std::string bytes;
  int length;
  // The page's own number for the character: in GBK the lead byte is the high byte, so D6 D0 is
  // 0xD6D0, while its Unicode value is U+4E2D.
  unsigned code;
  char32_t unicode;
};

class CharacterTest : public testing::TestWithParam<CharacterCase> {
  RestoreEngineLocale restore_;
};

TEST_P(CharacterTest, DecodesAndEncodesBack) {
  const CharacterCase& c = GetParam();
  SELECT_LOCALE_OR_SKIP(c.locale);
  const char* p = c.bytes.c_str();
  unsigned code = 0;
  char32_t unicode = 0;
  // The extra byte counts the terminator, so an empty text has one byte to read and gives length
  // 0; with no bytes available the result would be -1.
  EXPECT_EQ(CodePageCharLen(p, c.bytes.size() + 1), c.length);
  // With SIZE_MAX the terminator is the only bound on the read.
  EXPECT_EQ(CodePageCharLen(p, SIZE_MAX), c.length);
  ASSERT_EQ(CodePageDecode(p, SIZE_MAX, &code), c.length);
  ASSERT_EQ(CodePageDecodeUnicode(p, SIZE_MAX, &unicode), c.length);
  EXPECT_EQ(code, c.code);
  EXPECT_EQ(unicode, c.unicode);
  char out[4];
  int written = CodePageEncode(code, out);
  // Length 0 stands for the terminator, whose code 0 encodes to one NUL byte; an encoded length of
  // 0 is kept for codes without a character.
  EXPECT_EQ(std::string(out, written), c.length ? c.bytes : std::string(1, '\0'));
}

// The GBK pair 81 40 has a trail byte in the ASCII range, which must not be read as "@". Byte 80
// alone is the euro sign in GBK, though it is invalid in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Pages, CharacterTest,
    testing::Values(CharacterCase{Latin1Locale, "A", 1, 0x41, U'A'},
                    CharacterCase{Latin1Locale, "\xE9", 1, 0xE9, U'\u00E9'},
                    CharacterCase{Latin1Locale, "", 0, 0, 0},
                    CharacterCase{Utf8Locale, "A", 1, 0x41, U'A'},
                    CharacterCase{Utf8Locale, "\xE2\x82\xAC", 3, 0x20AC, U'\u20AC'},
                    CharacterCase{Utf8Locale, "\xF0\x9F\x98\x80", 4, 0x1F600, U'\U0001F600'},
                    CharacterCase{Utf8Locale, "", 0, 0, 0},
                    CharacterCase{GbkLocale, "A", 1, 0x41, U'A'},
                    CharacterCase{GbkLocale, "\xD6\xD0", 2, 0xD6D0, U'\u4E2D'},
                    CharacterCase{GbkLocale, "\x81\x40", 2, 0x8140, U'\u4E02'},
                    CharacterCase{GbkLocale, "\x80", 1, 0x80, U'\u20AC'}),
    [](const auto& info) { return std::string(info.param.locale.label) + std::to_string(info.index); });

// Byte sequences that make no character.
struct InvalidCase {
  TestLocale locale;
  std::string bytes;
  // How many bytes may be read; 0 makes even a plain "a" no character.
  size_t avail;
};

class InvalidSequenceTest : public testing::TestWithParam<InvalidCase> {
  RestoreEngineLocale restore_;
};

TEST_P(InvalidSequenceTest, IsNoCharacter) {
  const InvalidCase& c = GetParam();
  SELECT_LOCALE_OR_SKIP(c.locale);
  unsigned code;
  EXPECT_EQ(CodePageCharLen(c.bytes.c_str(), c.avail), -1);
  EXPECT_EQ(CodePageDecode(c.bytes.c_str(), c.avail, &code), -1);
}

// By plain bit arithmetic ED A0 80 would give 0xD800 and F4 90 80 80 would give 0x110000, so the
// decoder has to check the resulting range as well as the byte pattern.
INSTANTIATE_TEST_SUITE_P(
    Pages, InvalidSequenceTest,
    testing::Values(InvalidCase{Latin1Locale, "a", 0},
                    InvalidCase{Utf8Locale, "\xC0\x80", SIZE_MAX},          // overlong
                    InvalidCase{Utf8Locale, "\xED\xA0\x80", SIZE_MAX},      // surrogate
                    InvalidCase{Utf8Locale, "\xF4\x90\x80\x80", SIZE_MAX},  // above U+10FFFF
                    InvalidCase{Utf8Locale, "\xE2\x82", SIZE_MAX},          // cut by the NUL
                    InvalidCase{Utf8Locale, "\xE2\x82\xAC", 2},             // cut by avail
                    InvalidCase{Utf8Locale, "\x80", SIZE_MAX},
                    InvalidCase{GbkLocale, "\x81", SIZE_MAX},  // lone lead byte
                    InvalidCase{GbkLocale, "\xD6\xD0", 1},
                    InvalidCase{GbkLocale, "\xFF", SIZE_MAX}),
    [](const auto& info) { return std::string(info.param.locale.label) + std::to_string(info.index); });

// Codes that have no character in the page.
struct UnencodableCase {
  TestLocale locale;
  unsigned code;
};

class UnencodableTest : public testing::TestWithParam<UnencodableCase> {
  RestoreEngineLocale restore_;
};

TEST_P(UnencodableTest, WritesNothing) {
  SELECT_LOCALE_OR_SKIP(GetParam().locale);
  char out[4];
  EXPECT_EQ(CodePageEncode(GetParam().code, out), 0);
}

// For GBK, 0xD6 is a lead byte without its trail, 0x4142 would be the two characters "AB", and
// 0xFFFF starts with a byte that leads no pair.
INSTANTIATE_TEST_SUITE_P(
    Pages, UnencodableTest,
    testing::Values(UnencodableCase{Latin1Locale, 0x100}, UnencodableCase{Utf8Locale, 0xD800},
                    UnencodableCase{Utf8Locale, 0x110000}, UnencodableCase{GbkLocale, 0xD6},
                    UnencodableCase{GbkLocale, 0x4142}, UnencodableCase{GbkLocale, 0xFFFF}),
    [](const auto& info) { return std::string(info.param.locale.label) + std::to_string(info.index); });

TEST_F(CodePageTest, Latin1BytesRoundTripThroughUtf16) {
  ASSERT_TRUE(CodePageSelect("C"));
  std::string bytes;
  std::u16string expected;
  // Each byte from 1 to 255 equals its UTF-16 unit in this page, so both strings are built from
  // one counter; NUL is left out.
  for (int byte = 1; byte < 256; ++byte) {
    bytes += static_cast<char>(byte);
    expected += static_cast<char16_t>(byte);
  }
  // Starts false, so that a true result must have been written by the call; the lossy test starts
  // from true for the same reason.
  bool ok = false;
  EXPECT_EQ(CodePageToUtf16(bytes, &ok), expected);
  EXPECT_TRUE(ok);
  EXPECT_EQ(CodePageFromUtf16(expected, &ok), bytes);
  EXPECT_TRUE(ok);
}

TEST_F(CodePageTest, Utf8NonBmpCharacterIsASurrogatePair) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  const std::string text = "a\xF0\x9F\x98\x80z";
  // 0x1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
  // give DE00.
  const std::u16string wide = {u'a', 0xD83D, 0xDE00, u'z'};
  bool ok = false;
  EXPECT_EQ(CodePageToUtf16(text, &ok), wide);
  EXPECT_TRUE(ok);
  EXPECT_EQ(CodePageFromUtf16(wide, &ok), text);
  EXPECT_TRUE(ok);
}

TEST_F(CodePageTest, GbkTextRoundTripsThroughUtf16) {
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  const std::string text = "x\xD6\xD0\xCE\xC4\x81\x40";
  const std::u16string wide = u"x\u4E2D\u6587\u4E02";
  bool ok = false;
  EXPECT_EQ(CodePageToUtf16(text, &ok), wide);
  EXPECT_TRUE(ok);
  EXPECT_EQ(CodePageFromUtf16(wide, &ok), text);
  EXPECT_TRUE(ok);
}

// Text that does not convert is skipped and reported.
struct LossyCase {
  TestLocale locale;
  std::string narrow;  // what remains of the text
  std::u16string wide;
  // When true, narrow is the input and wide the expected result; when false, the roles are
  // exchanged.
  bool fromNarrow;  // whether the loss is in the narrow text
};

class LossyConversionTest : public testing::TestWithParam<LossyCase> {
  RestoreEngineLocale restore_;
};

TEST_P(LossyConversionTest, SkipsWhatDoesNotConvert) {
  const LossyCase& c = GetParam();
  SELECT_LOCALE_OR_SKIP(c.locale);
  bool ok = true;
  if (c.fromNarrow) {
    EXPECT_EQ(CodePageToUtf16(c.narrow, &ok), c.wide);
  } else {
    EXPECT_EQ(CodePageFromUtf16(c.wide, &ok), c.narrow);
  }
  EXPECT_FALSE(ok);
}

// A loss drops only the offending part: the text after it is still converted. The literals are
// split before "b" because a hex escape would otherwise take it as another digit.
INSTANTIATE_TEST_SUITE_P(
    Pages, LossyConversionTest,
    testing::Values(LossyCase{Utf8Locale, "a\xFF" "b", u"ab", true},
                    LossyCase{GbkLocale, "a\x81", u"a", true},
                    LossyCase{Utf8Locale, "ab", u"a\xD800" "b", false},  // lone surrogate
                    LossyCase{Latin1Locale, "ab", u"a\u20AC" "b", false},
                    LossyCase{GbkLocale, "ab", u"a\U0001F600" "b", false}),
    [](const auto& info) { return std::string(info.param.locale.label) + std::to_string(info.index); });

TEST_F(CodePageTest, CaseMappingFollowsTheEngineLocale) {
  ASSERT_TRUE(CodePageSelect("C"));
  EXPECT_EQ(CodePageToLower(U'A'), U'a');
  EXPECT_EQ(CodePageToLower(U'\u00C4'), U'\u00C4');  // the "C" locale maps ASCII only
  // The "C" checks above have already run, so a missing UTF-8 locale skips only the rest.
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  EXPECT_EQ(CodePageToLower(U'\u00C4'), U'\u00E4');
  EXPECT_EQ(CodePageToUpper(U'\u00E4'), U'\u00C4');
  EXPECT_EQ(CodePageToLower(U'\U00010400'), U'\U00010428');
  // A value beyond the Unicode range comes back unchanged.
  EXPECT_EQ(CodePageToLower(0x110000), char32_t{0x110000});
}

TEST_F(CodePageTest, SimpleFoldIgnoresTheEngineLocale) {
  ASSERT_TRUE(CodePageSelect("C"));
  EXPECT_EQ(UnicodeSimpleFold(U'Z'), U'z');
  // The same letter stays as it is under CodePageToLower in the "C" locale, so this shows that
  // folding uses no locale data.
  EXPECT_EQ(UnicodeSimpleFold(U'\u00C4'), U'\u00E4');
  EXPECT_EQ(UnicodeSimpleFold(U'\U00010400'), U'\U00010428');
  EXPECT_EQ(UnicodeSimpleFold(U'_'), U'_');
}

// Simple folding where it differs from the lower-case mapping.
TEST_F(CodePageTest, SimpleFoldIsUnicodeFoldingNotLowerCase) {
  struct Case {
    char32_t from;
    char32_t to;
  };
  const Case cases[] = {
      {U'\u03A3', U'\u03C3'}, {U'\u03C2', U'\u03C3'},  // sigma, final sigma
      {U'\u017F', U's'},       {U'\u00B5', U'\u03BC'},  // long s, micro sign
      {U'\u03D1', U'\u03B8'}, {U'\u1E9E', U'\u00DF'},  // theta symbol, capital sharp s
      {U'\u1C88', U'\uA64B'}, {U'\u0130', U'\u0130'},  // rounded Cyrillic, I with dot
      {U'\u13A0', U'\u13A0'}, {U'\uAB70', U'\u13A0'},  // Cherokee folds to capitals
      {U'\u13F8', U'\u13F0'}, {U'\u212A', U'k'},        // small Cherokee ye, Kelvin sign
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnicodeSimpleFold(c.from), c.to) << std::hex << static_cast<unsigned>(c.from);
}

TEST_F(CodePageTest, CollationFollowsTheEngineLocale) {
  ASSERT_TRUE(CodePageSelect("C"));
  EXPECT_LT(CodePageCollate("B", "a"), 0);  // byte order
  // Named directly because Utf8Locale may settle for C.UTF-8, which orders by code point and would
  // still put "B" before "a".
  if (!CodePageSelect("en_US.UTF-8")) GTEST_SKIP() << "en_US.UTF-8 is not installed";
  EXPECT_LT(CodePageCollate("a", "B"), 0);
  EXPECT_EQ(CodePageCollate("abc", "abc"), 0);
}

}  // namespace
