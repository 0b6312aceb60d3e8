/*
 * Tests the narrow and wide strings, the conversions between them, the byte hash and the two rings
 * of temporary conversions. Strings are handles on counted blocks, so many tests keep a second
 * handle and check that a write through the first leaves it untouched. Tests that depend on a code
 * page select a locale first and are skipped when none of its names loads. A temporary keeps its
 * block until its slot is reused, so the fixture flushes both rings before it takes the live block
 * count and again before it compares.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zustring.h"
#include "platform/codepage.h"

namespace {

using Locales = std::vector<const char*>;
const Locales kUtf8 = {"C.UTF-8", "en_US.UTF-8"};
// Two spellings of one locale, because the name that loads can differ between systems.
const Locales kGbk = {"zh_CN.GBK", "zh_CN.gbk"};
const Locales kC = {"C"};

// Selects the first locale of the list that loads; false when none does.
bool SelectLocale(const Locales& names) {
  for (const char* name : names) {
    if (CodePageSelect(name)) return true;
  }
  return false;
}

// Selects the case's locale, or skips the test when it is not installed.
#define SELECT_OR_SKIP(locales) \
  if (!SelectLocale(locales)) GTEST_SKIP() << "locale " << (locales)[0] << " is not installed"

// Empties every slot of both rings of temporaries.
void FlushRings() {
  // Each ring has 16 slots and each call moves on by one, so 16 null conversions replace every
  // held block with nothing.
  for (int i = 0; i < 16; ++i) {
    ZuWideToNarrowTemp(nullptr);
    ZuNarrowToWideTemp(nullptr);
  }
}

// Each test must leave no block behind; the engine goes back to the
// environment's locale after it.
class StringTest : public testing::Test {
protected:
  void SetUp() override {
    // Must come before the count, or temporaries left by an earlier test would be part of the
    // baseline and hide a leak of the same size.
    FlushRings();
    liveAtStart_ = ZuLiveBlockCount();
  }
  void TearDown() override {
    // Must come before the comparison, or temporaries made by the test would be reported as leaks.
    FlushRings();
    CodePageSelect("");
    EXPECT_EQ(ZuLiveBlockCount(), liveAtStart_) << "blocks leaked";
  }

private:
  int64_t liveAtStart_ = 0;
};

// The bytes the allocator was asked for when the block was made or grown.
uint32_t RequestedBytes(const void* block) {
  // The allocator's header lies directly in front of the block, so one header back from the
  // pointer reaches it.
  return (static_cast<const ZuBlockHeader*>(block) - 1)->requestedSize;
}

// Typed nulls pick the narrow or the wide constructor; a bare nullptr would fit both and be
// ambiguous.
const char* const kNullText = nullptr;
const char16_t* const kNullWide = nullptr;

TEST_F(StringTest, EmptyTextFromNullHasNoBlockAndFromLiteralHasOne) {
  ZuString none(kNullText), blank(""), defaulted;
  EXPECT_EQ(none.Block(), nullptr);
  EXPECT_EQ(defaulted.Block(), nullptr);
  ASSERT_NE(blank.Block(), nullptr);
  EXPECT_EQ(blank.Length(), 0);
  // Having a block or not must make no difference to readers: all three give empty text and
  // compare equal to null, to "" and to each other's kind.
  for (const ZuString* s : {&none, &blank, &defaulted}) {
    EXPECT_STREQ(s->Text(), "");
    EXPECT_TRUE(s->EqualsCStr(nullptr));
    EXPECT_TRUE(s->EqualsCStr(""));
    EXPECT_TRUE(s->Equals(none));
    EXPECT_TRUE(s->Equals(blank));
  }
  EXPECT_FALSE(ZuString("a").EqualsCStr(nullptr));
  EXPECT_FALSE(ZuString("a").Equals(blank));

  ZuWString wideNone(kNullWide), wideBlank(u"");
  EXPECT_EQ(wideNone.Block(), nullptr);
  ASSERT_NE(wideBlank.Block(), nullptr);
  EXPECT_TRUE(wideNone.Equals(wideBlank));
  EXPECT_TRUE(wideBlank.EqualsWStr(nullptr));
  EXPECT_FALSE(ZuWString(u"a").EqualsWStr(nullptr));
  EXPECT_EQ(ZuWString(kNullText).Block(), nullptr);
  EXPECT_EQ(ZuString(kNullWide).Block(), nullptr);
}

TEST_F(StringTest, EveryWriterCopiesASharedBlockAndLeavesTheOtherHolderAlone) {
  struct Writer {
    const char* name;
    std::function<void(ZuString&)> write;
  };
  const Writer writers[] = {
      {"AppendCStr", [](ZuString& s) { s.AppendCStr("!"); }},
      {"Append", [](ZuString& s) { s.Append(ZuString("!")); }},
      {"AssignCStr", [](ZuString& s) { s.AssignCStr("other"); }},
      {"Truncate", [](ZuString& s) { s.Truncate(3); }},
      {"MakeLower", [](ZuString& s) { s.MakeLower(); }},
      {"Format", [](ZuString& s) { s.Format("%d", 5); }},
      {"Reserve", [](ZuString& s) { s.Reserve(100); }},
      {"MakeUnique", [](ZuString& s) { s.MakeUnique(0); }},
  };
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.name);
    ZuString a("Shared Text");
    ZuString b(a);
    ASSERT_EQ(a.Block(), b.Block());
    EXPECT_EQ(b.Block()->references.load(), 2);
    writer.write(a);
    // Reserve and MakeUnique must move to a new block too, although they leave the text as it is.
    EXPECT_NE(a.Block(), b.Block());
    EXPECT_STREQ(b.Text(), "Shared Text");
    EXPECT_EQ(b.Block()->references.load(), 1);
    // The copy belongs to this handle alone, so later writes need not copy again.
    EXPECT_EQ(a.Block()->references.load(), 1);
  }
}

TEST_F(StringTest, WideWritersCopyASharedBlock) {
  struct Writer {
    const char* name;
    std::function<void(ZuWString&)> write;
  };
  const Writer writers[] = {
      {"Append", [](ZuWString& s) { s.Append(ZuWString(u"!")); }},
      {"AssignWStr", [](ZuWString& s) { s.AssignWStr(u"other"); }},
      {"Truncate", [](ZuWString& s) { s.Truncate(3); }},
      {"Reserve", [](ZuWString& s) { s.Reserve(100); }},
  };
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.name);
    ZuWString a(u"Shared Text");
    ZuWString b(a);
    ASSERT_EQ(a.Block(), b.Block());
    writer.write(a);
    EXPECT_NE(a.Block(), b.Block());
    EXPECT_TRUE(b.EqualsWStr(u"Shared Text"));
    EXPECT_EQ(b.Block()->references.load(), 1);
  }
}

TEST_F(StringTest, AssignSharesAndReleasesTheOldBlock) {
  ZuString a("first"), b("second");
  // A bare pointer holds no reference; the block stays valid because b keeps it.
  ZuStringBlock* second = b.Block();
  a.Assign(b);
  EXPECT_EQ(a.Block(), second);
  EXPECT_EQ(second->references.load(), 2);
  // Self-assignment must leave the count as it is. Releasing first and sharing afterwards would
  // free the text when the handle is its only holder.
  a.Assign(a);
  ZuString& same = a;
  a = same;
  EXPECT_EQ(second->references.load(), 2);
  // Assigning an empty handle gives up the block and leaves b as the only holder.
  a.Assign(ZuString());
  EXPECT_EQ(a.Block(), nullptr);
  EXPECT_EQ(second->references.load(), 1);
}

TEST_F(StringTest, CapacityFollowsTheNarrowRule) {
  struct Case {
    size_t length;
    int32_t capacity;
  };
  // Lengths below 16 get 16, lengths from 16 to 63 get half as much again rounded down (63 gives
  // 94), and from 64 on 16 is added (64 gives 80). The capacity includes the terminator, so 15
  // bytes fit in 16 but 16 bytes do not.
  for (Case c : {Case{3, 16}, {15, 16}, {16, 24}, {20, 30}, {63, 94}, {64, 80}, {100, 116}}) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'x');
    ZuString appended;
    appended.AppendCStr(text.c_str());
    EXPECT_EQ(appended.Block()->capacity, c.capacity);
    EXPECT_EQ(RequestedBytes(appended.Block()), static_cast<uint32_t>(c.capacity) + 16);
    // Constructing from text and appending to an empty string must agree on the capacity.
    EXPECT_EQ(ZuString(text.c_str()).Block()->capacity, c.capacity);
  }
}

// AppendText leaves its string as it was and gives a new one whose block
// holds the joined bytes by the narrow rule.
TEST_F(StringTest, AppendTextMakesANewStringByTheNarrowRule) {
  struct Case {
    size_t added;  // appended to the 4 bytes of "base"
    int32_t capacity;
  };
  // The rule applies to the joined length: 4 + 12 = 16 gives 24, 4 + 59 = 63 gives 94 and 4 + 60 =
  // 64 gives 80.
  for (Case c : {Case{3, 16}, {11, 16}, {12, 24}, {40, 66}, {59, 94}, {60, 80}, {96, 116}}) {
    SCOPED_TRACE(c.added);
    const ZuString base("base");
    std::string added(c.added, 'y');
    ZuString joined = base.AppendText(added.c_str());
    EXPECT_STREQ(base.Text(), "base");
    EXPECT_EQ(joined.Text(), "base" + added);
    EXPECT_EQ(joined.Block()->capacity, c.capacity);
  }
  const ZuString base("base");
  // Null adds nothing, and the result still holds the base text.
  EXPECT_STREQ(base.AppendText(nullptr).Text(), "base");
  EXPECT_STREQ(ZuString().AppendText("x").Text(), "x");
}

TEST_F(StringTest, CapacityFollowsTheWideRule) {
  struct Case {
    size_t length;
    int32_t capacity;
  };
  // Below 64 characters the capacity is 64; from there it is half as much again, so 64 gives 96
  // and 100 gives 150. The terminator is included, so 63 characters still fit in 64.
  for (Case c : {Case{10, 64}, {63, 64}, {64, 96}, {100, 150}}) {
    SCOPED_TRACE(c.length);
    std::u16string text(c.length, u'x');
    EXPECT_EQ(ZuWString(text.c_str()).Block()->capacity, c.capacity);
    // The wide capacity counts characters of two bytes, so it is doubled to get the bytes
    // requested, plus 16 as for narrow strings.
    EXPECT_EQ(RequestedBytes(ZuWString(text.c_str()).Block()),
              static_cast<uint32_t>(c.capacity) * 2 + 16);
    ZuWString appended;
    appended.Append(ZuWString(text.c_str()));
    EXPECT_EQ(appended.Block()->capacity, c.capacity);
  }
}

TEST_F(StringTest, AppendGrowsOnlyWhenTheCapacityIsExceeded) {
  ZuString s("0123456789");
  ZuStringBlock* block = s.Block();
  s.AppendCStr("abcde");  // 15 bytes still fit in 16
  // The same pointer shows that the text was extended in place.
  EXPECT_EQ(s.Block(), block);
  s.AppendCStr("fg");  // 17 bytes: the rule for 17
  // 17 and half of it rounded down: 17 + 8 = 25.
  EXPECT_EQ(s.Block()->capacity, 25);
  EXPECT_STREQ(s.Text(), "0123456789abcdefg");
  EXPECT_EQ(s.Length(), 17);
}

TEST_F(StringTest, ReserveAndAssignOfEmptyText) {
  ZuString s;
  s.Reserve(0);
  ASSERT_NE(s.Block(), nullptr);  // the empty handle gets an empty block
  EXPECT_EQ(s.Length(), 0);
  s.Reserve(0);  // a block and 0: freed
  EXPECT_EQ(s.Block(), nullptr);

  s.AssignCStr("");
  ASSERT_NE(s.Block(), nullptr);
  s.AssignCStr("text");
  // Null drops the block, whereas the empty literal above produced one.
  s.AssignCStr(nullptr);
  EXPECT_EQ(s.Block(), nullptr);

  ZuString shared("kept");
  ZuString holder(shared);
  shared.Reserve(0);  // releases its reference only
  EXPECT_EQ(shared.Block(), nullptr);
  EXPECT_STREQ(holder.Text(), "kept");
}

TEST_F(StringTest, ConcatSharesWhenTheOtherIsEmpty) {
  ZuString a("abc");
  // With nothing to add, the result is another handle on the same block and no text is copied.
  EXPECT_EQ(a.Concat(ZuString()).Block(), a.Block());
  ZuString joined = a.Concat(ZuString("def"));
  EXPECT_NE(joined.Block(), a.Block());
  EXPECT_STREQ(joined.Text(), "abcdef");
  EXPECT_EQ(joined.Length(), 6);
  EXPECT_STREQ(ZuString().Concat(a).Text(), "abc");

  ZuWString w(u"abc");
  EXPECT_EQ(w.Concat(ZuWString()).Block(), w.Block());
  EXPECT_EQ(w.ConcatWStr(nullptr).Block(), w.Block());
  EXPECT_EQ(w.ConcatWStr(u"").Block(), w.Block());
  EXPECT_TRUE(w.ConcatWStr(u"def").EqualsWStr(u"abcdef"));
  EXPECT_TRUE(w.Concat(ZuWString(u"de")).EqualsWStr(u"abcde"));
}

TEST_F(StringTest, AppendAndAssignAcceptTheStringsOwnText) {
  ZuString s("0123456789");
  // The source lies in the block being outgrown: 20 bytes do not fit in 16. The old text has to be
  // readable until it has been copied.
  s.AppendCStr(s.Text());  // outgrows the block, which moves
  EXPECT_STREQ(s.Text(), "01234567890123456789");
  // Now 25 bytes fit the capacity of 30, so the block can stay. The first appended byte overwrites
  // the terminator that ends the source, so the source's length must be settled before copying.
  s.AppendCStr(s.Text() + 15);
  EXPECT_STREQ(s.Text(), "0123456789012345678956789");
  s.Append(s);
  EXPECT_EQ(std::string(s.Text()),
            "0123456789012345678956789"
            "0123456789012345678956789");

  ZuString t("abcdef");
  ZuString holder(t);
  // The source is in the block shared with holder, which must survive the move to a private copy
  // unchanged.
  t.AppendCStr(t.Text() + 4);  // from a shared block
  EXPECT_STREQ(t.Text(), "abcdefef");
  EXPECT_STREQ(holder.Text(), "abcdef");
  // Source and target overlap within one block, shifted by two bytes.
  t.AssignCStr(t.Text() + 2);
  EXPECT_STREQ(t.Text(), "cdefef");
  t.AssignCStr(t.Text());
  EXPECT_STREQ(t.Text(), "cdefef");

  ZuWString w(u"0123456789");
  // Twenty characters fit the wide minimum of 64, so this covers appending a string to itself
  // without growth.
  w.Append(w);
  EXPECT_TRUE(w.EqualsWStr(u"01234567890123456789"));
  w.AssignWStr(w.Text() + 15);
  EXPECT_TRUE(w.EqualsWStr(u"56789"));
}

TEST_F(StringTest, FormatWritesLongOutputAndMayReadItsOwnText) {
  std::string wide(1000, 'x');
  ZuString s("old");
  // The length is 1000 + 1 + 5 + 1 + 1000 = 2007, far beyond the block of "old", so the output
  // must be measured or the block grown until it fits.
  EXPECT_EQ(s.Format("%s|%d|%s", wide.c_str(), 12345, wide.c_str()), 2007);
  EXPECT_EQ(std::string(s.Text()), wide + "|12345|" + wide);

  EXPECT_EQ(s.Format("%300d", 7), 300);
  EXPECT_EQ(s.Length(), 300);
  // The number is padded on the left with 299 blanks, so the digit is the last character.
  EXPECT_EQ(s.Text()[299], '7');

  s.AssignCStr("abc");
  ZuString holder(s);
  // Both arguments point into the text being replaced, so the output must be complete before that
  // text is overwritten or released. Its length is 3 + 1 + 3 = 7.
  EXPECT_EQ(s.Format("%s-%s", s.Text(), s.Text()), 7);
  EXPECT_STREQ(s.Text(), "abc-abc");
  EXPECT_STREQ(holder.Text(), "abc");

  const char* noFormat = nullptr;
  // A null format counts as nothing to do: the result is 0 and the text stays.
  EXPECT_EQ(s.Format(noFormat, "ignored"), 0);
  EXPECT_STREQ(s.Text(), "abc-abc");
}

struct ConversionCase {
  const char* name;
  Locales locales;
  std::string narrow;
  std::u16string wide;
};

class ConversionTest : public StringTest, public testing::WithParamInterface<ConversionCase> {};

std::string Latin1HighBytes() {
  std::string bytes;
  // The counter is an int because an 8-bit one would wrap from 0xFF to 0 and the loop would not
  // end.
  for (int byte = 0x80; byte <= 0xFF; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

std::u16string Latin1HighCharacters() {
  std::u16string characters;
  for (char16_t c = 0x80; c <= 0xFF; ++c) characters += c;
  return characters;
}

TEST_P(ConversionTest, NarrowToWideAndBack) {
  const ConversionCase& c = GetParam();
  // This has to be a macro expanded in the test body, because GTEST_SKIP returns from the function
  // it stands in.
  SELECT_OR_SKIP(c.locales);

  ZuString narrow(c.narrow.c_str());
  ZuWString wide = narrow.ToWide();
  // The view reads up to the terminator, so this checks the end of the text independently of the
  // stored length compared next.
  EXPECT_EQ(std::u16string_view(wide.Text()), c.wide);
  EXPECT_EQ(static_cast<size_t>(wide.Length()), c.wide.size());
  // The constructor taking narrow text must give the same result as ToWide.
  EXPECT_TRUE(ZuWString(c.narrow.c_str()).Equals(wide));

  ZuString back(wide.Text());
  EXPECT_EQ(std::string(back.Text()), c.narrow);
  EXPECT_EQ(static_cast<size_t>(back.Length()), c.narrow.size());

  char16_t* wideCopy = ZuNarrowToWideDup(c.narrow.c_str());
  EXPECT_EQ(std::u16string_view(wideCopy), c.wide);
  char* narrowCopy = ZuWideToNarrowDup(wideCopy);
  EXPECT_EQ(std::string(narrowCopy), c.narrow);
  char16_t* duplicate = ZuWStrDup(wideCopy);
  EXPECT_EQ(std::u16string_view(duplicate), c.wide);
  // The Dup functions hand their block to the caller, so each must be freed here or the fixture
  // reports a leak.
  ZuFree(wideCopy);
  ZuFree(narrowCopy);
  ZuFree(duplicate);

  // Temporaries belong to their ring and must not be freed by the caller.
  EXPECT_EQ(std::u16string_view(ZuNarrowToWideTemp(c.narrow.c_str())), c.wide);
  EXPECT_EQ(std::string(ZuWideToNarrowTemp(c.wide.c_str())), c.narrow);
}

// The UTF-8 text shrinks from 16 bytes to 10 wide units, the last character taking two units as a
// surrogate pair. Its literal is split before "e" because a hexadecimal escape would otherwise
// take that letter as a digit. In the C locale each high byte maps to the character of the same
// number.
INSTANTIATE_TEST_SUITE_P(
    CodePages, ConversionTest,
    testing::Values(
        ConversionCase{"Utf8", kUtf8, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9D\x84\x9E",
                       u"Grüße € \U0001D11E"},
        ConversionCase{"Latin1", kC, Latin1HighBytes(), Latin1HighCharacters()},
        ConversionCase{"Gbk", kGbk, "\xD6\xD0\xCE\xC4" "A", u"中文A"}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST_F(StringTest, NarrowFromWideReservesTheLargestCharacterLength) {
  SELECT_OR_SKIP(kUtf8);
  // Three characters give the minimum of 16, multiplied by the four bytes a UTF-8 character can
  // need.
  EXPECT_EQ(ZuString(u"abc").Block()->capacity, 16 * 4);
  ASSERT_TRUE(CodePageSelect("C"));
  // The factor follows the locale selected at the time of the conversion, here one byte per
  // character.
  EXPECT_EQ(ZuString(u"abc").Block()->capacity, 16);
}

TEST_F(StringTest, ConversionHelpersTakeNull) {
  EXPECT_EQ(ZuWideToNarrowDup(nullptr), nullptr);
  EXPECT_EQ(ZuNarrowToWideDup(nullptr), nullptr);
  EXPECT_EQ(ZuWStrDup(nullptr), nullptr);
  // Unlike the Dup functions, which pass null through, the temporaries give readable empty text.
  EXPECT_STREQ(ZuWideToNarrowTemp(nullptr), "");
  EXPECT_EQ(std::u16string_view(ZuNarrowToWideTemp(nullptr)), u"");
  EXPECT_EQ(ZuWStrLen(nullptr), 0);
  EXPECT_EQ(ZuWStrLen(u"abc"), 3);
}

struct TruncateCase {
  const char* name;
  Locales locales;
  std::string text;
  // Counted in bytes, not characters.
  int32_t cut;
  std::string expected;
};

class TruncateTest : public StringTest, public testing::WithParamInterface<TruncateCase> {};

TEST_P(TruncateTest, NeverCutsACharacter) {
  const TruncateCase& c = GetParam();
  SELECT_OR_SKIP(c.locales);
  ZuString s(c.text.c_str());
  ZuString holder(s);
  s.Truncate(c.cut);
  EXPECT_EQ(std::string(s.Text()), c.expected);
  EXPECT_EQ(static_cast<size_t>(s.Length()), c.expected.size());
  // The other handle keeps the full text, even when the cut removes nothing from the first.
  EXPECT_EQ(std::string(holder.Text()), c.text);
}

// "a", e acute (2 bytes), euro sign (3 bytes) in UTF-8.
const char kUtf8Mixed[] = "a\xC3\xA9\xE2\x82\xAC";
// Two GBK characters of two bytes each.
const char kGbkPair[] = "\xD6\xD0\xCE\xC4";

// In the mixed text, characters start at 0, 1 and 3 and the end is 6. A cut at 4 or 5 therefore
// falls back to 3 and a cut at 2 falls back to 1, while 6 changes nothing. A negative cut empties
// the text. In the GBK pair a cut at 3 would split the second character, so 2 bytes remain.
INSTANTIATE_TEST_SUITE_P(
    CodePages, TruncateTest,
    testing::Values(TruncateCase{"Utf8InsideSecond", kUtf8, kUtf8Mixed, 2, "a"},
                    TruncateCase{"Utf8InsideThird", kUtf8, kUtf8Mixed, 4, "a\xC3\xA9"},
                    TruncateCase{"Utf8LastByteOfThird", kUtf8, kUtf8Mixed, 5, "a\xC3\xA9"},
                    TruncateCase{"Utf8AtBoundary", kUtf8, kUtf8Mixed, 3, "a\xC3\xA9"},
                    TruncateCase{"Utf8NotBelowLength", kUtf8, kUtf8Mixed, 6, kUtf8Mixed},
                    TruncateCase{"Utf8ToZero", kUtf8, kUtf8Mixed, 0, ""},
                    TruncateCase{"Utf8Negative", kUtf8, kUtf8Mixed, -3, ""},
                    TruncateCase{"GbkOnTrailByte", kGbk, kGbkPair, 3, "\xD6\xD0"},
                    TruncateCase{"GbkInsideFirst", kGbk, kGbkPair, 1, ""},
                    TruncateCase{"SingleByteCutsAnywhere", kC, "\xC3\xA9", 1, "\xC3"}),
    [](const testing::TestParamInfo<TruncateCase>& info) { return info.param.name; });

TEST_F(StringTest, WideTruncateCutsCharacters) {
  ZuWString w(u"abcdef");
  ZuWStringBlock* block = w.Block();
  // A cut beyond the end leaves the text as it is and does not lengthen it.
  w.Truncate(10);
  EXPECT_TRUE(w.EqualsWStr(u"abcdef"));
  w.Truncate(2);
  EXPECT_TRUE(w.EqualsWStr(u"ab"));
  EXPECT_EQ(w.Length(), 2);
  EXPECT_EQ(w.Block(), block);  // the block stays
}

struct FindCase {
  const char* name;
  Locales locales;
  std::string text;
  std::string wanted;
  // 0 asks for the first occurrence, 1 for the last.
  int flag;
  // Offset in bytes, or -1 when the text is absent.
  int32_t expected;
};

class FindTest : public StringTest, public testing::WithParamInterface<FindCase> {};

TEST_P(FindTest, FindsAtCharacterStarts) {
  const FindCase& c = GetParam();
  SELECT_OR_SKIP(c.locales);
  EXPECT_EQ(ZuString(c.text.c_str()).Find(c.wanted.c_str(), c.flag), c.expected);
}

// An empty search text matches at 0 going forward and at the length, 5, going backward. The last
// "aa" in "aaa" is at 1, so overlapping matches count. In GBK the byte 0x81 and the "a" after it
// form one character, so that "a" is no match; with a second "a" the match is at 2.
INSTANTIATE_TEST_SUITE_P(
    CodePages, FindTest,
    testing::Values(FindCase{"First", kC, "abcab", "ab", 0, 0},
                    FindCase{"Last", kC, "abcab", "ab", 1, 3},
                    FindCase{"Absent", kC, "abcab", "x", 0, -1},
                    FindCase{"EmptyFirst", kC, "abcab", "", 0, 0},
                    FindCase{"EmptyLast", kC, "abcab", "", 1, 5},
                    FindCase{"LongerThanText", kC, "ab", "abc", 0, -1},
                    FindCase{"OverlappingLast", kC, "aaa", "aa", 1, 1},
                    FindCase{"Utf8SkipsContinuationBytes", kUtf8, "\xC3\xA9", "\xA9", 0, -1},
                    FindCase{"Utf8AfterCharacter", kUtf8, "\xC3\xA9x\xC3\xA9", "\xC3\xA9", 1, 3},
                    FindCase{"GbkSkipsTrailByte", kGbk, "\x81" "a", "a", 0, -1},
                    FindCase{"GbkAfterCharacter", kGbk, "\x81" "aa", "a", 1, 2},
                    FindCase{"SingleByteMatchesAnyByte", kC, "\xC3\xA9", "\xA9", 0, 1}),
    [](const testing::TestParamInfo<FindCase>& info) { return info.param.name; });

TEST_F(StringTest, FindInEmptyHandleOrOfNullIsAbsent) {
  // A handle without a block finds nothing, not even the empty text that a string with a block
  // finds at 0.
  EXPECT_EQ(ZuString().Find("", 0), -1);
  EXPECT_EQ(ZuString("abc").Find(nullptr, 0), -1);
}

TEST_F(StringTest, HashTableIsTheFixedPermutation) {
  struct Pin {
    uint8_t byte;
    uint8_t value;
  };
  for (Pin pin : {Pin{0, 100}, {10, 10}, {20, 0}, {97, 117}, {170, 250}, {175, 255}, {176, 200},
                  {255, 159}}) {
    EXPECT_EQ(ZuHashByte(pin.byte), pin.value) << "byte " << int(pin.byte);
  }
  std::vector<bool> seen(256);
  // Marks each value produced. 256 marks from 256 inputs mean that no value repeats, so the table
  // is a permutation.
  for (int byte = 0; byte < 256; ++byte) seen[ZuHashByte(static_cast<uint8_t>(byte))] = true;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
}

TEST_F(StringTest, HashSumsTableValuesModuloBuckets) {
  // The table gives 117 for "a", which is byte 97, and 117 modulo 64 is 53.
  EXPECT_EQ(ZuStrHash("a", 64), 53u);
  EXPECT_EQ(ZuString("a").Hash(64), 53u);
  EXPECT_EQ(ZuStrHash(nullptr, 64), 0u);
  EXPECT_EQ(ZuStrHash("", 64), 0u);
  EXPECT_EQ(ZuString().Hash(64), 0u);
  // Bytes 170 and 176 give 250 + 200 = 450, below the 1000 buckets. As signed characters they
  // would be negative indexes.
  EXPECT_EQ(ZuStrHash("\xAA\xB0", 1000), 450u);  // high bytes index as unsigned
  EXPECT_EQ(ZuString("\xAA\xB0").Hash(1000), 450u);
}

TEST_F(StringTest, SeventeenthTemporaryReusesTheFirstSlot) {
  auto wide = [](int call) {
    std::string digits = "call " + std::to_string(call);
    return std::u16string(digits.begin(), digits.end());
  };
  // SetUp has flushed the rings, so no temporary is part of this count.
  int64_t before = ZuLiveBlockCount();
  std::vector<const char*> texts;
  // The wide argument dies at the end of the statement, but the narrow result lives on in its
  // slot.
  for (int call = 1; call <= 16; ++call) texts.push_back(ZuWideToNarrowTemp(wide(call).c_str()));
  EXPECT_EQ(ZuLiveBlockCount(), before + 16);

  ZuWideToNarrowTemp(wide(17).c_str());
  EXPECT_EQ(ZuLiveBlockCount(), before + 16);  // one slot's block gave way
  // Starts at 2 because call 17 took the slot of call 1, whose pointer must no longer be read.
  for (int call = 2; call <= 16; ++call) {
    EXPECT_EQ(std::string(texts[call - 1]), "call " + std::to_string(call));
  }

  for (int call = 1; call <= 17; ++call) ZuNarrowToWideTemp("wide");
  // The wide ring has 16 slots of its own, so its 17 calls add 16 blocks and displace no narrow
  // temporary.
  EXPECT_EQ(ZuLiveBlockCount(), before + 32);
}

// Set in a child process just before it exits: the exit routine below then
// converts text once every static object of the process is destroyed.
bool g_convertAtExit = false;

void ConvertAtExit() {
  // The routine is registered in every run of the program, so it must do nothing unless the child
  // asked for it.
  if (!g_convertAtExit) return;
  std::vector<std::pair<const char*, std::string>> narrow;
  // Twenty calls go past the 16 slots, so slots are also replaced after the static objects are
  // gone.
  for (int call = 0; call < 20; ++call) {
    std::string text = "late " + std::to_string(call);
    std::u16string wide(text.begin(), text.end());
    narrow.emplace_back(ZuWideToNarrowTemp(wide.c_str()), text);
    ZuNarrowToWideTemp(text.c_str());
  }
  bool intact = true;
  // Only the last 16 results, calls 4 to 19, are still held; earlier pointers lead to freed blocks
  // and are not read.
  for (size_t i = narrow.size() - 16; i < narrow.size(); ++i)
    intact = intact && narrow[i].second == narrow[i].first;
  // The process is already inside exit, which must not be called a second time, so _exit ends it
  // at once and carries the verdict as its status.
  _exit(intact ? 0 : 1);
}

// Registered before any static object is made, so it runs after all of
// them are destroyed.
__attribute__((constructor(101))) void RegisterConvertAtExit() { atexit(ConvertAtExit); }

TEST(StringRingDeathTest, TemporariesStillWorkAfterStaticDestructors) {
  FlushRings();  // every slot holds a block at exit
  // Static destruction then meets full rings, the state in which it could release blocks that are
  // still in use.
  for (int call = 0; call < 16; ++call) {
    ZuWideToNarrowTemp(u"held");
    ZuNarrowToWideTemp("held");
  }
  // The statement runs in a child process, so the flag stays false in the parent. In the child,
  // exit destroys the static objects and then reaches ConvertAtExit, whose status 0 means that the
  // texts were intact.
  EXPECT_EXIT(
      {
        g_convertAtExit = true;
        exit(0);
      },
      testing::ExitedWithCode(0), "");
  // The parent's copies of the held blocks are still there, so they are released here.
  FlushRings();
}

struct LowerCase {
  const char* name;
  Locales locales;
  std::string text;
  std::string expected;
};

class LowerTest : public StringTest, public testing::WithParamInterface<LowerCase> {};

TEST_P(LowerTest, LowersWholeCharacters) {
  const LowerCase& c = GetParam();
  SELECT_OR_SKIP(c.locales);
  ZuString s(c.text.c_str());
  ZuString holder(s);
  s.MakeLower();
  EXPECT_EQ(std::string(s.Text()), c.expected);
  // Lowering can change the number of bytes, so the stored length must follow the new text.
  EXPECT_EQ(static_cast<size_t>(s.Length()), c.expected.size());
  EXPECT_EQ(std::string(holder.Text()), c.text);
}

// The Kelvin sign turns three bytes into one, and the stroked A turns two into three, so lowering
// cannot work byte for byte in place. Bytes that form no valid character are kept. In GBK the "A"
// after 0x81 is the second half of a character and must not be lowered.
INSTANTIATE_TEST_SUITE_P(
    CodePages, LowerTest,
    testing::Values(
        LowerCase{"Ascii", kC, "MiXeD 123", "mixed 123"},
        LowerCase{"Utf8Accents", kUtf8, "\xC3\x80\xC3\x89 ABC \xCE\xA9", "\xC3\xA0\xC3\xA9 abc \xCF\x89"},
        LowerCase{"Utf8KeepsInvalidBytes", kUtf8, "A\xFFZ\xC3", "a\xFFz\xC3"},
        LowerCase{"Utf8Shrinks", kUtf8, "\xE2\x84\xAA" "B", "kb"},  // Kelvin sign
        LowerCase{"Utf8Grows", kUtf8, "\xC8\xBA", "\xE2\xB1\xA5"},   // A with stroke
        LowerCase{"GbkFullWidth", kGbk, "\xD6\xD0" "A\xA3\xC1", "\xD6\xD0" "a\xA3\xE1"},
        LowerCase{"GbkTrailByteUntouched", kGbk, "\x81" "A", "\x81" "A"}),
    [](const testing::TestParamInfo<LowerCase>& info) { return info.param.name; });

TEST_F(StringTest, MakeLowerOfUnchangedTextKeepsTheSharedBlock) {
  ZuString s("lower");
  ZuString holder(s);
  // Nothing changes in this text, so no private copy is made; the writer test uses capitals and
  // does get one.
  s.MakeLower();
  EXPECT_EQ(s.Block(), holder.Block());
  ZuString empty;
  empty.MakeLower();
  EXPECT_EQ(empty.Block(), nullptr);
}

TEST_F(StringTest, WideMakeLowerHandlesSurrogatePairs) {
  SELECT_OR_SKIP(kUtf8);
  // The character U+10400 takes two wide units and has a lower form only as a pair; lowering each
  // unit alone would leave it unchanged.
  ZuWString w(u"\u00C0BC \U00010400x");
  ZuWStringBlock* block = w.Block();
  w.MakeLower();
  EXPECT_EQ(std::u16string_view(w.Text()), u"\u00E0bc \U00010428x");
  EXPECT_EQ(w.Block(), block);  // in place
}

}  // namespace
