/*
 * Feeds short source texts to the scanner and compares the tokens, positions and error numbers
 * that come back. Most tests scan a whole text in one call and look at the list of tokens. Others
 * open the text and pull tokens one by one, because they change scanner state, such as label mode
 * or the SQL capture flag, between two reads. That state lives in the shared ScannerShared and
 * ParseContext objects, so the moment at which it is set decides which token it affects. Tests
 * that scan several texts in a loop free the tokens of one text before the next.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scanner_fixture.h"
#include "symbols/zwbi_options.h"

namespace {

using Codes = std::vector<int32_t>;
using ScanTest = ScannerTest;

// Two-character operators exist only for the comparisons: "<<" comes back as two Less tokens and
// ">>" as two Greater tokens. "!" gives the same token as ".", and "?" gives the Print keyword.
// The last row holds control characters that are skipped like blanks, so the expected list is
// empty. A "#" followed by a blank and no closing "#" stays a plain Hash token.
TEST_F(ScanTest, OperatorsAndPunctuation) {
  const struct {
    const char* text;
    Codes codes;
  } cases[] = {
      {"( ) , ; = + - * / \\ ^",
       {kTokenOpenParen, kTokenCloseParen, kTokenComma, kTokenSemicolon, kTokenEqual, kTokenPlus,
        kTokenMinus, kTokenMultiply, kTokenDivide, kTokenIntDivide, kTokenPower}},
      {"< <= <> > >= =",
       {kTokenLess, kTokenLessEqual, kTokenNotEqual, kTokenGreater, kTokenGreaterEqual,
        kTokenEqual}},
      {"<< >>", {kTokenLess, kTokenLess, kTokenGreater, kTokenGreater}},
      {"a !b", {kTokenIdentifier, kTokenDot, kTokenIdentifier}},
      {"x = # 1", {kTokenIdentifier, kTokenEqual, kTokenHash, kTokenNumber}},
      {"?", {kTokenPrint}},
      {"\a\b\v\f\r\x1A\x7F", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CodesOf(c.text), c.codes);
    FreeAllTokens();
  }
}

TEST_F(ScanTest, TheQuestionMarkIsPrint) {
  Scan("?");
  EXPECT_TRUE(ScannerShared.printStatement);
}

// Lines and columns count from 1, and a string's length includes its quotes. In the second line
// the two leading blanks put "xy" at column 3 with length 4, so "<>" starts at column 8 and the
// line end stands at column 10. A line end has length 0 and belongs to the line it closes, not to
// the one it opens.
TEST_F(ScanTest, TokensCarryTheirLineColumnAndLength) {
  std::vector<TokenRecord*> tokens = Scan("ab = 123\n  \"xy\" <>\n");
  const struct {
    int32_t code;
    BiSourcePosition position;
  } expected[] = {
      {kTokenIdentifier, {1, 1, 2}}, {kTokenEqual, {1, 4, 1}},  {kTokenNumber, {1, 6, 3}},
      {kTokenEndOfLine, {1, 9, 0}},  {kTokenString, {2, 3, 4}}, {kTokenNotEqual, {2, 8, 2}},
      {kTokenEndOfLine, {2, 10, 0}},
  };
  // Must stop the test on a mismatch, because the loop below indexes expected by the position in
  // tokens and would run past the array if there were more tokens than rows.
  ASSERT_EQ(tokens.size(), std::size(expected));
  for (size_t i = 0; i < tokens.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tokens[i]->code, expected[i].code);
    EXPECT_EQ(tokens[i]->position.line, expected[i].position.line);
    EXPECT_EQ(tokens[i]->position.column, expected[i].position.column);
    EXPECT_EQ(tokens[i]->position.length, expected[i].position.length);
  }
}

// A caller may ask again after the end without harm: the scanner keeps answering EndOfInput
// instead of reading on.
TEST_F(ScanTest, TheEndOfInputRepeats) {
  Open("x");
  EXPECT_EQ(NextToken(), kTokenIdentifier);
  EXPECT_EQ(NextToken(), kTokenEndOfInput);
  EXPECT_EQ(NextToken(), kTokenEndOfInput);
}

TEST_F(ScanTest, ALineContinuationJoinsTwoLines) {
  std::vector<TokenRecord*> tokens = Scan("a = _\n  b\nc = _ ' note\r\n d\n");
  Codes codes;
  for (const TokenRecord* token : tokens) codes.push_back(token->code);
  EXPECT_EQ(codes, (Codes{kTokenIdentifier, kTokenEqual, kTokenIdentifier, kTokenEndOfLine,
                          kTokenIdentifier, kTokenEqual, kTokenIdentifier, kTokenEndOfLine}));
  EXPECT_EQ(tokens[2]->position.line, 2);
  EXPECT_EQ(tokens[2]->position.column, 3);
  EXPECT_EQ(tokens[3]->position.line, 2);
  EXPECT_EQ(tokens[4]->position.line, 3);
  EXPECT_EQ(tokens[6]->position.line, 4);
}

// Both another token after the "_" and the end of the input right after it give -153, since
// neither leaves a next line to join. The message is placed on the line that holds the "_".
TEST_F(ScanTest, AContinuationMustEndItsLine) {
  EXPECT_EQ(ErrorOf("a = _ b\n"), -153);
  EXPECT_EQ(ErrorOf("a = _"), -153);
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().position.line, 1);
}

// A comment carries on the statement only if it ends in a "_" that has a blank before it, with
// nothing but blanks after it. So "' text _" swallows the line end, while "'_", "' x_" and "' _ x"
// leave it as a token. The ruler row follows from the same rule: its last "_" has another "_"
// before it, not a blank. A comment that runs to the end of the text gives no EndOfLine.
TEST_F(ScanTest, CommentsEndTheirLineOrContinueTheStatement) {
  const struct {
    const char* text;
    Codes codes;
  } cases[] = {
      {"a ' text\nb", {kTokenIdentifier, kTokenEndOfLine, kTokenIdentifier}},
      {"a ' text _\nb", {kTokenIdentifier, kTokenIdentifier}},
      {"a ' text _  \r\nb", {kTokenIdentifier, kTokenIdentifier}},
      {"a '_\nb", {kTokenIdentifier, kTokenEndOfLine, kTokenIdentifier}},
      {"a ' x_\nb", {kTokenIdentifier, kTokenEndOfLine, kTokenIdentifier}},
      {"a ' _ x\nb", {kTokenIdentifier, kTokenEndOfLine, kTokenIdentifier}},
      {"a ' no end", {kTokenIdentifier}},
      {"Rem a note\nb", {kTokenEndOfLine, kTokenIdentifier}},
      {"x = 1 : REM note", {kTokenIdentifier, kTokenEqual, kTokenNumber, kTokenColon}},
      {"Rem ____ ruler ____\nb", {kTokenEndOfLine, kTokenIdentifier}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CodesOf(c.text), c.codes);
    FreeAllTokens();
  }
}

// A printable character is quoted in the message under -156. A control character or a byte above
// ASCII is shown in hexadecimal under -157, without padding: "\x01" reads 0x1.
TEST_F(ScanTest, InvalidCharactersAreNamedByCharacterOrCode) {
  const struct {
    const char* text;
    int32_t error;
    const char* message;
  } cases[] = {
      {"a $", -156, "invalid character $"},       {"a ]", -156, "invalid character ]"},
      {"a {", -156, "invalid character {"},       {"a @", -156, "invalid character @"},
      {"a [1]", -156, "invalid character ["},     {"a \x01", -157, "invalid character 0x1"},
      {"a \xE9", -157, "invalid character 0xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ErrorOf(c.text), c.error);
    ASSERT_FALSE(messages().empty());
    EXPECT_NE(messages().back().text.find(c.message), std::string::npos) << messages().back().text;
    // The bad character follows "a " in each row, so the error must point at column 3 and not at
    // the start of the line.
    EXPECT_EQ(messages().back().position.column, 3);
  }
}

TEST_F(ScanTest, TheExpressionMarkerIsTakenOnceAndTakesNoColumn) {
  // Set before the scan begins, so opening a text has to leave the flag as it is. The first "@"
  // then becomes the marker and clears the flag, which is why the second scan of the same text
  // fails with -156. The marker is not counted in the columns: "x" is reported at column 1
  // although it is the second character.
  ScannerShared.expressionMarkerPending = true;
  std::vector<TokenRecord*> tokens = Scan("@x");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0]->code, kTokenExpressionMarker);
  EXPECT_EQ(tokens[1]->position.column, 1);
  EXPECT_FALSE(ScannerShared.expressionMarkerPending);
  EXPECT_EQ(ErrorOf("@x"), -156);
}

// A number is a label only while nothing but labels has come before it on the line, so "10 20 x"
// gives two labels and "x = 10" gives none. A word becomes a label when a colon follows it, and
// that colon is consumed with it. A keyword is not turned into a label: "Print: x" keeps both
// Print and the colon.
TEST_F(ScanTest, NumbersAtTheStartOfALineAreLabels) {
  const struct {
    const char* text;
    Codes codes;
    const char* label;
  } cases[] = {
      {"10 x = 1", {kTokenLabel, kTokenIdentifier, kTokenEqual, kTokenNumber}, "10"},
      {"10: x", {kTokenLabel, kTokenIdentifier}, "10"},
      {"1.5 x", {kTokenLabel, kTokenIdentifier}, "1.5"},
      {".5 x", {kTokenLabel, kTokenIdentifier}, ".5"},
      {"10 20 x", {kTokenLabel, kTokenLabel, kTokenIdentifier}, "10"},
      {"x = 10", {kTokenIdentifier, kTokenEqual, kTokenNumber}, nullptr},
      {"start: x", {kTokenLabel, kTokenIdentifier}, "start"},
      {"Print: x", {kTokenPrint, kTokenColon, kTokenIdentifier}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<TokenRecord*> tokens = Scan(c.text);
    Codes codes;
    for (const TokenRecord* token : tokens) codes.push_back(token->code);
    EXPECT_EQ(codes, c.codes);
    // A null label marks the rows whose first token is not a label, where there is no text to
    // compare.
    if (c.label) {
      EXPECT_EQ(TokenText(tokens[0]), c.label);
    }
    FreeAllTokens();
  }
}

TEST_F(ScanTest, InLabelModeEveryWordAndNumberIsALabel) {
  EnterProcedure("P");
  Open("GoTo 100\nGoTo done\n");
  EXPECT_EQ(NextToken(), kTokenGoTo);
  // Label mode has to be switched on after GoTo is read and before the next call, since it decides
  // how the next word or number is classed. Without it "100" would be a Number, as it does not
  // start its line. It is switched off again before the following statement is scanned, so that
  // GoTo is seen as a keyword.
  SetLabelMode(true);
  EXPECT_EQ(NextToken(), kTokenLabel);
  EXPECT_EQ(TokenText(CurrentToken()), "100");
  SetLabelMode(false);
  EXPECT_EQ(NextToken(), kTokenEndOfLine);
  EXPECT_EQ(NextToken(), kTokenGoTo);
  SetLabelMode(true);
  EXPECT_EQ(NextToken(), kTokenLabel);
  EXPECT_EQ(TokenText(CurrentToken()), "done");
  SetLabelMode(false);
}

// The colon goes only when an If stands earlier on the same line and the next word is exactly
// Else. Without the If, or before a longer name such as ElseX, it stays as a statement separator.
TEST_F(ScanTest, TheColonBeforeElseOfASingleLineIfIsDropped) {
  EXPECT_EQ(CodesOf("If a Then b : Else c"),
            (Codes{kTokenIf, kTokenIdentifier, kTokenThen, kTokenIdentifier, kTokenElse,
                   kTokenIdentifier}));
  EXPECT_EQ(CodesOf("x = a : Else"),
            (Codes{kTokenIdentifier, kTokenEqual, kTokenIdentifier, kTokenColon, kTokenElse}));
  EXPECT_EQ(CodesOf("If a Then b : ElseX"),
            (Codes{kTokenIf, kTokenIdentifier, kTokenThen, kTokenIdentifier, kTokenColon,
                   kTokenIdentifier}));
}

// Here the scanner adds a Colon token that is not in the text, so that what follows Else or Then
// reads as a new statement. It does so only when something follows on the line: a line end or a
// comment after Else adds nothing. A Then whose If is on the same line gets no colon, but the Then
// of an ElseIf does.
TEST_F(ScanTest, ThenAndElseWithoutAnIfOnTheLineStartAStatement) {
  EnterProcedure("P");
  const struct {
    const char* text;
    Codes codes;
  } cases[] = {
      {"Else x = 1", {kTokenElse, kTokenColon, kTokenIdentifier, kTokenEqual, kTokenNumber}},
      {"Else\n", {kTokenElse, kTokenEndOfLine}},
      {"Else ' note\n", {kTokenElse, kTokenEndOfLine}},
      {"If a Then x", {kTokenIf, kTokenIdentifier, kTokenThen, kTokenIdentifier}},
      {"ElseIf a Then x",
       {kTokenElseIf, kTokenIdentifier, kTokenThen, kTokenColon, kTokenIdentifier}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CodesOf(c.text), c.codes);
    FreeAllTokens();
  }
}

// The kind of dot depends on the word after it, so the scanner has to look past the dot and any
// blanks before it can return the token. The whole word must match, in either case: Printer and
// "Print_" leave a plain Dot. "?" counts as Print here too.
TEST_F(ScanTest, ADotBeforeADrawingStatementIsAMethodDot) {
  EnterProcedure("P");
  const struct {
    const char* text;
    int32_t dot;
  } cases[] = {
      {"x.Print", kTokenMethodDot}, {"x . Print", kTokenMethodDot}, {"x.circle", kTokenMethodDot},
      {"x.Line", kTokenMethodDot},  {"x.PSet", kTokenMethodDot},    {"x.Scale", kTokenMethodDot},
      {"x.?", kTokenMethodDot},     {"x.Printer", kTokenDot},       {"x.Value", kTokenDot},
      {"x.Print_", kTokenDot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<TokenRecord*> tokens = Scan(c.text);
    ASSERT_GE(tokens.size(), 2u);
    EXPECT_EQ(tokens[1]->code, c.dot);
    FreeAllTokens();
  }
}

TEST_F(ScanTest, LongLinesAndManyLinesAreWarnedAbout) {
  const std::string line1023(1023, 'x');
  const std::string line1022(1022, 'x');
  ParseOptionDirective(module_, "Option Compatibility Strict");
  // The line end is not counted. The first comment is 2 + 1020 = 1022 characters long and passes,
  // and the second is 1023 and draws the warning.
  Scan("' " + line1022.substr(2) + "\n");
  EXPECT_TRUE(messages().empty());
  Scan("' " + line1023.substr(2) + "\n");
  EXPECT_EQ(MessageNumbers(), (std::vector<int32_t>{-154}));
  messages().clear();
  // Trailing blanks after a continuation count as well: 5 characters plus 1018 blanks make 1023,
  // although the line gives only two tokens.
  Scan("a = _" + std::string(1018, ' ') + "\nb\n");
  EXPECT_EQ(MessageNumbers(), (std::vector<int32_t>{-154}));
  messages().clear();

  ParseOptionDirective(module_, "Option Compatibility Relax");
  Scan("' " + line1023.substr(2) + "\n");
  EXPECT_TRUE(messages().empty());

  // The end of line 65535 warns once, with or without the option.
  Open(std::string(65537, '\n'));
  while (NextToken() != kTokenEndOfInput) FreeToken(CurrentToken());
  EXPECT_EQ(MessageNumbers(), (std::vector<int32_t>{-155}));
  EXPECT_EQ(messages().back().position.line, 65535);
}

// Forty characters is the last accepted length, and the limit applies to a numeric label as well
// as to a name. It is in force only under the Strict option: the same 41 characters pass before it
// is set and after Relax.
TEST_F(ScanTest, NamesAndLabelsAreLimitedTo40CharactersUnderCompatibility) {
  const std::string name40(40, 'a');
  const std::string name41(41, 'a');
  const std::string label41(41, '9');
  EXPECT_EQ(ErrorOf("x = " + name41), 0);
  ParseOptionDirective(module_, "Option Compatibility Strict");
  EXPECT_EQ(ErrorOf("x = " + name40), 0);
  EXPECT_EQ(ErrorOf("x = " + name41), -251);
  EXPECT_EQ(ErrorOf(label41 + " x"), -251);
  ParseOptionDirective(module_, "Option Compatibility Relax");
  EXPECT_EQ(ErrorOf(label41 + " x"), 0);
}

// The peek skips the blanks and reports whether a member access comes next, but the "." must still
// be there for the next NextToken call. A "(" answers false.
TEST_F(ScanTest, PeekMemberAccessLeavesTheCharacterUnread) {
  Open("a  .b");
  EXPECT_EQ(NextToken(), kTokenIdentifier);
  EXPECT_TRUE(PeekMemberAccess());
  EXPECT_EQ(NextToken(), kTokenDot);
  Open("a (1)");
  EXPECT_EQ(NextToken(), kTokenIdentifier);
  EXPECT_FALSE(PeekMemberAccess());
}

TEST_F(ScanTest, EmbeddedSqlIsRefusedWhereItsCaptureWouldStart) {
  EnterProcedure("P");
  Open("EXEC SQL SELECT 1\n");
  EXPECT_EQ(NextToken(), kTokenExec);
  // Set after EXEC has been read, so it is the next read that would begin the capture. That read
  // records -5000 and then leaves by an exception instead of returning a token.
  ParseContext.sqlCapture = true;
  EXPECT_THROW(NextToken(), ZuCompileAbandon);
  EXPECT_EQ(MessageNumbers(), (std::vector<int32_t>{-5000}));
}

TEST_F(ScanTest, ATokenStreamFromAFileEndsWithItsLastLine) {
  const std::string path = ::testing::TempDir() + "scanner_file.bas";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // Long enough that literals and push-backs cross the 4096-byte blocks.
  std::string text;
  // A line is 28 bytes, so 322 lines are written. The first block ends 8 bytes into a line, inside
  // the date literal, and the second 16 bytes into one, inside the string.
  for (int i = 0; text.size() < 9000; ++i) text += "x = #1/2/96# + \"abc\" ' note\n";
  text += "y";
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  ASSERT_TRUE(OpenSourceFile(path.c_str()));
  int32_t lines = 0, dates = 0, last = 0;
  for (int32_t code = NextToken(); code != kTokenEndOfInput; code = NextToken()) {
    // The comparisons add 0 or 1. A date is told from other numbers by its Variant type. The code
    // is kept in last because the token itself is freed at the end of each pass.
    lines += code == kTokenEndOfLine;
    dates += code == kTokenNumber && CurrentToken()->valueType == kTypeVariant;
    last = code;
    FreeToken(CurrentToken());
  }
  EXPECT_EQ(last, kTokenEndOfLine);
  // Each full line holds one date, and the final "y" has none and no line end in the file. The one
  // extra EndOfLine is therefore supplied by the scanner, which it does not do for a text opened
  // from memory.
  EXPECT_EQ(lines, dates + 1);
  EXPECT_GT(dates, 300);
  std::remove(path.c_str());
}

}  // namespace
