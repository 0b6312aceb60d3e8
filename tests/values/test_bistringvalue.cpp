/*
 * Checks the ownership rules of engine strings and their conversion to and from wide text and
 * Variants. A string is a text pointer plus a length word, which may also carry a flag marking the
 * text as a temporary that its consumer frees. StringToVariant consumes a flagged string, and
 * VariantToString returns a flagged one, clearing its source when told that it owns it. The round
 * trips run in single-byte, UTF-8 and double-byte code pages.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "tests/platform/engine_locale.h"
#include "tests/values/value_test_fixture.h"
#include "tests/values/variant_samples.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

namespace {

using StringValueTest = ValueTest;

// The mask strips the temporary flag, and passing the length keeps embedded zero bytes.
std::string TextOf(const BiString& s) { return std::string(s.text, s.length & BiStringLengthMask); }

TEST_F(StringValueTest, AllocationAndRelease) {
  BiString empty = AllocString(0);
  EXPECT_EQ(empty.text, SharedEmptyText());
  EXPECT_EQ(empty.length, 0u);
  FreeString(empty.text, empty.length);  // the shared text is never freed
  FreeString(nullptr, 0);

  BiString five = AllocString(5);
  EXPECT_EQ(five.length, 5u);
  // The terminator lies one past the counted length.
  EXPECT_EQ(five.text[5], '\0');
  FreeString(five.text, five.length);

  EXPECT_EQ(RaisedBy([] { AllocString(0x80000000u); }), 14);
}

TEST_F(StringValueTest, OnlyTemporariesWithTextAreFreed) {
  // This array is on the stack, so an attempt to free it would be an error. The missing flag is
  // what protects it.
  char variable[] = "kept";
  FreeTemporaryString(variable, 4);  // a variable's text: left alone
  // The flag is set here, so the shared text has to be recognised by its address.
  FreeTemporaryString(SharedEmptyText(), BiStringTemporary);
  EXPECT_STREQ(variable, "kept");
  BiString temporary = TemporaryStringOf("gone");
  EXPECT_EQ(temporary.length, 4u | BiStringTemporary);
  FreeTemporaryString(temporary.text, temporary.length);
}

TEST_F(StringValueTest, CopyKeepsTheLengthWord) {
  // A zero length yields the shared text without looking at the source, yet the flag is kept.
  BiString empty = CopyString("ignored", BiStringTemporary);
  EXPECT_EQ(empty.text, SharedEmptyText());
  EXPECT_EQ(empty.length, BiStringTemporary);

  BiString copy = CopyString("abc", 3 | BiStringTemporary);
  EXPECT_EQ(copy.length, 3u | BiStringTemporary);
  EXPECT_EQ(TextOf(copy), "abc");
  EXPECT_EQ(copy.text[3], '\0');
  // The length still has its flag here, so FreeString must cope with it.
  FreeString(copy.text, copy.length);
}

TEST_F(StringValueTest, SingleBytePageKeepsEveryByte) {
  std::string bytes;
  // The counter is an int because an unsigned char would wrap at 0xFF and the loop would not end.
  for (int c = 0x80; c <= 0xFF; ++c) bytes += static_cast<char>(c);
  EXPECT_EQ(CountMultiByteChars(bytes.data(), static_cast<uint32_t>(bytes.size())), 128u);

  VARIANT v;
  StringToVariant(&v, bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(SysStringLen(v.bstrVal), 128u);
  // Each byte becomes the code unit of the same value, which makes the way back exact.
  EXPECT_EQ(v.bstrVal[0], u'\u0080');
  EXPECT_EQ(v.bstrVal[127], u'\u00FF');
  // Passing true hands the Variant over, so it is VT_EMPTY afterwards and needs no clearing.
  BiString back = VariantToString(&v, true);
  EXPECT_EQ(TextOf(back), bytes);
  EXPECT_EQ(v.vt, VT_EMPTY);
  FreeTemporaryString(back.text, back.length);
}

TEST_F(StringValueTest, Utf8TextSurvivesTheRoundTrip) {
  // Puts the engine's locale back when the test ends, including when the next line skips it.
  RestoreEngineLocale restore;
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  std::string text = "h\u20ACllo \U0001D11E \u00FC";
  // Nine characters: five in the first word, a blank, the clef, a blank and the last letter.
  EXPECT_EQ(CountMultiByteChars(text.data(), static_cast<uint32_t>(text.size())), 9u);

  uint32_t count = 0;
  char16_t* wide = TextToWide(text.data(), static_cast<uint32_t>(text.size()), &count);
  EXPECT_EQ(count, 10u);  // the clef is a surrogate pair
  EXPECT_EQ(wide[1], u'\u20AC');
  EXPECT_EQ(wide[count], u'\0');
  ZuFree(wide);

  BiString temporary = TemporaryStringOf(text);
  VARIANT v;
  StringToVariant(&v, temporary.text, temporary.length);  // consumes the temporary
  ASSERT_EQ(v.vt, VT_BSTR);
  uint32_t length = 0;
  // Makes a separate copy, so it is freed on its own and the Variant can still be converted below.
  char* narrow = BstrToText(v.bstrVal, &length);
  EXPECT_EQ(std::string(narrow, length), text);
  EXPECT_EQ(narrow[length], '\0');
  ZuFree(narrow);
  BiString back = VariantToString(&v, true);
  EXPECT_EQ(TextOf(back), text);
  EXPECT_TRUE(back.length & BiStringTemporary);
  FreeTemporaryString(back.text, back.length);
}

TEST_F(StringValueTest, DoubleBytePageCharacterIsOneUnit) {
  RestoreEngineLocale restore;
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  char text[] = "\xD6\xD0";  // one two-byte character
  EXPECT_EQ(CountMultiByteChars(text, 2), 1u);
  VARIANT v;
  StringToVariant(&v, text, 2);
  ASSERT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(SysStringLen(v.bstrVal), 1u);
  // A BSTR stores its length in bytes in the four bytes before the text: one UTF-16 unit is 2.
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(v.bstrVal) - 4), 2u);
  ClearVariant(&v);
}

// Bytes that do not decode in a multibyte page survive a Variant: each
// one alone, and all of them in one text.
TEST_F(StringValueTest, UndecodableBytesSurviveAVariant) {
  RestoreEngineLocale restore;
  for (const TestLocale& locale : {Utf8Locale, GbkLocale}) {
    // A locale that cannot be selected is passed over, so the other one is still tested.
    if (!SelectTestLocale(locale)) continue;
    SCOPED_TRACE(locale.label);
    std::string all = "x";
    for (int c = 0x80; c <= 0xFF; ++c) all += static_cast<char>(c);
    // The second literal is split because b is a hex digit and would join the escape.
    std::vector<std::string> texts = {all, "a\xC3" "b", "\xE9t\xE9"};
    for (int c = 0x80; c <= 0xFF; ++c) texts.push_back(std::string(1, static_cast<char>(c)));
    for (std::string& text : texts) {
      VARIANT v;
      StringToVariant(&v, text.data(), static_cast<uint32_t>(text.size()));
      ASSERT_EQ(v.vt, VT_BSTR);
      BiString back = VariantToString(&v, true);
      // The first byte is printed as a number, since it may not be printable by itself.
      EXPECT_EQ(TextOf(back), text) << static_cast<unsigned>(static_cast<unsigned char>(text[0]));
      FreeTemporaryString(back.text, back.length);
    }
  }
}

TEST_F(StringValueTest, EmptyTexts) {
  // Starts at 99 to prove that the call writes the count even for empty text.
  uint32_t count = 99;
  char16_t* wide = TextToWide("", 0, &count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(wide[0], u'\0');
  // Even empty wide text is an allocation of its own with a terminator, unlike the shared empty
  // string.
  ZuFree(wide);

  uint32_t length = 99;
  // A null BSTR is valid input and means empty text.
  char* narrow = BstrToText(nullptr, &length);
  EXPECT_EQ(length, 0u);
  EXPECT_STREQ(narrow, "");
  ZuFree(narrow);

  VARIANT v;
  StringToVariant(&v, SharedEmptyText(), BiStringTemporary);
  EXPECT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(SysStringLen(v.bstrVal), 0u);
  BiString back = VariantToString(&v, true);
  EXPECT_EQ(back.text, SharedEmptyText());
  EXPECT_EQ(back.length, BiStringTemporary);
}

TEST_F(StringValueTest, VariantToStringLeavesAVariantItDoesNotOwn) {
  VARIANT number = Make(I2(-5));
  BiString text = VariantToString(&number, false);
  EXPECT_EQ(TextOf(text), "-5");
  EXPECT_TRUE(Matches(number, I2(-5)));
  FreeTemporaryString(text.text, text.length);

  VARIANT held = Make(Str(u"held"));
  text = VariantToString(&held, false);
  EXPECT_EQ(TextOf(text), "held");
  EXPECT_TRUE(Matches(held, Str(u"held")));
  FreeTemporaryString(text.text, text.length);
  // The Variant was not handed over, so its BSTR still has to be released here.
  ClearVariant(&held);

  VARIANT null = Make(Null());
  EXPECT_EQ(RaisedBy([&] { VariantToString(&null, true); }), 94);
  // The Variant is cleared even when the conversion raises, so a caller that handed it over must
  // not clear or reuse its value.
  EXPECT_EQ(null.vt, VT_EMPTY);
}

TEST_F(StringValueTest, VarTextShowsNullAndClearsItsArgument) {
  struct Case {
    Sample value;
    const char* text;
  } cases[] = {{Null(), "#NULL#"}, {I2(5), "5"}, {Str(u"text"), "text"}, {Empty(), ""},
               {Cy(-37500), "-3.75"}};
  for (const Case& c : cases) {
    // The Variant is made inside the call and not cleared here, so the function has to release it.
    // Null gives a marker text where VariantToString raises 94.
    BiString text = ZbiBuiltIn_VarText(Make(c.value));
    EXPECT_EQ(TextOf(text), c.text);
    EXPECT_TRUE(text.length & BiStringTemporary);
    FreeTemporaryString(text.text, text.length);
  }
}

}  // namespace
