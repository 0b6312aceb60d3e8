/*
 * Checks how strings, dates, percent directives and multibyte text turn into tokens. The tests
 * scan a short text, pick a token by its index and compare its payload, length or code, or else
 * ask for the error number of a bad text. The multibyte tests first select a locale, because it
 * decides which bytes form one character, and they are skipped where that locale is not available.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "scanner_fixture.h"
#include "symbols/zwbi_options.h"
#include "tests/platform/engine_locale.h"

namespace {

using Codes = std::vector<int32_t>;
using ScanLiteralTest = ScannerTest;

// Takes the length from the token instead of looking for a terminator, so extra or missing
// characters at the end show up in the comparison.
std::string StringOf(const TokenRecord* token) {
  return std::string(token->payload.string.text, token->payload.string.length);
}

// Inside a string two quotes stand for one, so four quotes in a row are a string holding a single
// quote, and two are the empty string. An apostrophe does not start a comment there.
TEST_F(ScanLiteralTest, StringsHoldTheirTextWithDoubledQuotesUndoubled) {
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"x = \"abc\"", "abc"},
      {"x = \"a\"\"b\"", "a\"b"},
      {"x = \"\"\"\"", "\""},
      {"x = \"\"", ""},
      {"x = \"it's 'quoted'\"", "it's 'quoted'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<TokenRecord*> tokens = Scan(c.text);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[2]->code, kTokenString);
    EXPECT_EQ(tokens[2]->valueType, kTypeString);
    EXPECT_EQ(StringOf(tokens[2]), c.value);
    // The length field also has room for the BiStringTemporary bit. It must be clear for a
    // literal, and StringOf relies on that because it uses the field without masking it.
    EXPECT_EQ(tokens[2]->payload.string.length & BiStringTemporary, 0u);
    FreeAllTokens();
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(ScanLiteralTest, AStringCutByItsLineEndIsWarnedAboutAndTheLineStillEnds) {
  for (const char* text : {"x = \"abc\ny", "x = \"abc\r\ny"}) {
    SCOPED_TRACE(text);
    messages().clear();
    std::vector<TokenRecord*> tokens = Scan(text);
    Codes codes;
    for (const TokenRecord* token : tokens) codes.push_back(token->code);
    EXPECT_EQ(codes, (Codes{kTokenIdentifier, kTokenEqual, kTokenString, kTokenEndOfLine,
                            kTokenIdentifier}));
    EXPECT_EQ(StringOf(tokens[2]), "abc");
    EXPECT_EQ(tokens[4]->position.line, 2);
    EXPECT_EQ(MessageNumbers(), (std::vector<int32_t>{-159}));
    FreeAllTokens();
  }
  EXPECT_EQ(ErrorOf("x = \"abc"), -158);
}

TEST_F(ScanLiteralTest, DateLiteralsAreDateVariants) {
  std::vector<TokenRecord*> tokens = Scan("x = #1/2/96# + #12:00:00#");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[2]->code, kTokenNumber);
  EXPECT_EQ(tokens[2]->valueType, kTypeVariant);
  EXPECT_EQ(tokens[2]->payload.variant.vt, VT_DATE);
  EXPECT_EQ(tokens[2]->payload.variant.date, 35066);  // 2 January 1996
  // The length includes both signs. A time alone is a fraction of a day, so noon is 0.5.
  EXPECT_EQ(tokens[2]->position.length, 8);
  EXPECT_EQ(tokens[4]->payload.variant.date, 0.5);
}

// A "#" opens a date only if a closing "#" is on the same line and the text between them is a
// date. Otherwise only the sign is consumed and the characters after it are scanned as ordinary
// tokens: "#1/2/96" gives a Hash, three numbers and two divisions.
TEST_F(ScanLiteralTest, AHashThatOpensNoDateIsAToken) {
  const struct {
    const char* text;
    Codes codes;
  } cases[] = {
      {"x = # 1", {kTokenIdentifier, kTokenEqual, kTokenHash, kTokenNumber}},
      {"x = #1/2/96",
       {kTokenIdentifier, kTokenEqual, kTokenHash, kTokenNumber, kTokenDivide, kTokenNumber,
        kTokenDivide, kTokenNumber}},
      {"x = #a #", {kTokenIdentifier, kTokenEqual, kTokenHash, kTokenIdentifier, kTokenHash}},
      {"x = ##", {kTokenIdentifier, kTokenEqual, kTokenHash, kTokenHash}},
      {"x = #1\n#",
       {kTokenIdentifier, kTokenEqual, kTokenHash, kTokenNumber, kTokenEndOfLine, kTokenHash}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CodesOf(c.text), c.codes);
    FreeAllTokens();
  }
  // At most 126 characters stand between the signs.
  const std::string padded = "x = #1/2/96" + std::string(120, ' ');
  // "1/2/96" and 120 blanks make exactly 126 characters, so the date is still recognised. One more
  // blank makes 127, and the sign falls back to a Hash.
  EXPECT_EQ(CodesOf(padded + "#").size(), 3u);
  EXPECT_EQ(CodesOf(padded + " #")[2], kTokenHash);
}

TEST_F(ScanLiteralTest, DirectivesOfThePreScannerAreTokens) {
  EXPECT_EQ(CodesOf("%dglob x"), (Codes{kTokenDGlob, kTokenIdentifier}));
  EXPECT_EQ(CodesOf("%DCst x"), (Codes{kTokenDCst, kTokenIdentifier}));
  EXPECT_EQ(CodesOf("%decl Sub"), (Codes{kTokenDeclare, kTokenSub}));
}

TEST_F(ScanLiteralTest, RemBlocksAreSkippedAndCountTheirLines) {
  std::vector<TokenRecord*> tokens =
      Scan("%Rem first\r\n  x = 1\n\n  %ENDREM tail\ny\n%rem\n%EndRem");
  Codes codes;
  for (const TokenRecord* token : tokens) codes.push_back(token->code);
  EXPECT_EQ(codes, (Codes{kTokenEndOfLine, kTokenIdentifier, kTokenEndOfLine}));
  EXPECT_EQ(tokens[0]->position.line, 4);
  EXPECT_EQ(tokens[1]->position.line, 5);
}

// %Rem must come first on its line, and its end must be the whole word, so %EndRemark does not
// close the block. Under the Strict option %Rem gets the same error as an unknown directive.
TEST_F(ScanLiteralTest, DirectivesOutOfPlaceOrUnknownAreErrors) {
  EXPECT_EQ(ErrorOf("x %Rem"), -250);
  EXPECT_EQ(ErrorOf("%Rem\nno end\n"), -249);
  EXPECT_EQ(ErrorOf("%Rem\n%EndRemark\n"), -249);
  EXPECT_EQ(ErrorOf("%foo"), -246);
  // A directive that would read a file is refused wherever it stands.
  EXPECT_EQ(ErrorOf("%include \"/etc/passwd\""), -246);
  EXPECT_EQ(ErrorOf("x %include \"/etc/passwd\""), -246);
  ParseOptionDirective(module_, "Option Compatibility Strict");
  EXPECT_EQ(ErrorOf("%Rem\n%EndRem\n"), -246);
}

class ScanMultibyteTest : public ScannerTest {
protected:
  // A member and not a local of the test, so it outlives the test body even when an assertion or a
  // skip leaves that body early.
  RestoreEngineLocale restore_;
};

// Columns and lengths count characters, not bytes. The string has five bytes of text but two
// characters, so it covers columns 5 to 8 and "+" is at 10. A broken sequence gives -276 in a
// string and -277 in a comment, while a valid character outside both is simply not allowed and
// gives -157.
TEST_F(ScanMultibyteTest, Utf8StringsAndCommentsAreReadByWholeCharacters) {
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  std::vector<TokenRecord*> tokens = Scan("x = \"\xC3\xA9\xE2\x82\xAC\" + y ' \xC3\xA9 _\nz");
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(StringOf(tokens[2]), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(tokens[2]->position.length, 4);  // two characters and the quotes
  EXPECT_EQ(tokens[3]->position.column, 10);
  EXPECT_EQ(tokens[4]->position.column, 12);
  EXPECT_EQ(TokenText(tokens[5]), "z");  // the comment continued the statement
  EXPECT_EQ(ErrorOf("x = \"\xC3(\""), -276);
  EXPECT_EQ(ErrorOf("x = 1 ' \xE2\x82\n"), -277);
  EXPECT_EQ(ErrorOf("x = \xC3\xA9"), -157);
}

TEST_F(ScanMultibyteTest, DoubleByteCharactersAreNeverSplit) {
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  // The second byte of this character is a double quote's neighbour "\".
  std::vector<TokenRecord*> tokens = Scan("x = \"\x95\x5C\" ' \x81\x40\n");
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(StringOf(tokens[2]), "\x95\x5C");
  EXPECT_EQ(tokens[2]->position.length, 3);
  // The lead byte has only the line end after it, which cannot complete a character.
  EXPECT_EQ(ErrorOf("x = 1 ' \x81\n"), -277);
}

}  // namespace
