/*
 * Checks how the scanner decides what a word is: the same spelling can come out as a keyword, a
 * built-in, a plain name, a type name or a constant's value, depending on its neighbours, the
 * declared symbols and the current scope. The fixture declares a handful of symbols and enters a
 * procedure; the tests then scan short texts and compare token codes, payloads, flags or error
 * numbers. ParseContext, ScannerShared and ScannerActions are global state that scanning reads or
 * changes, so a test sets a flag right before the scan it concerns and resets what would otherwise
 * colour the next one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scanner_fixture.h"
#include "symbols/bipredef.h"
#include "symbols/zwbi_options.h"
#include "values/bistringvalue.h"

namespace {

using Codes = std::vector<int32_t>;

// A module with a Sub, a Function, an array and a String constant, and a
// procedure P of it as the scope being compiled.
class ScanWordTest : public ScannerTest {
protected:
  // The type codes carry the cases below: kTypeNone makes Foo a Sub, so its parenthesis starts an
  // argument expression, while the Integer of Fn decides which suffixes may follow its name.
  // EnterProcedure comes last, after the module's names are declared.
  void SetUp() override {
    ScannerTest::SetUp();
    Declare("Foo", kSymbolProcedure, kStoragePublic)->typeCode = kTypeNone;
    Declare("Fn", kSymbolProcedure, kStoragePublic)->typeCode = kTypeInteger;
    Declare("Arr", kSymbolVariable, kStorageModule)->typeCode = kTypeArray;
    BiSymbol* greeting = Declare("Greeting", kSymbolConstant, kStorageModule);
    greeting->typeCode = kTypeString;
    const BiString text{const_cast<char*>("hi"), 2, 0};
    // Copies the BiString record itself, pointer and length, into the symbol's raw value field,
    // not the two characters. The literal lives as long as the program, so nothing has to free it.
    std::memcpy(greeting->kindWords.constant.value, &text, sizeof(text));
    EnterProcedure("P");
  }

  // The expected codes cover the whole text, so a missing or an extra token fails the case as well
  // as a wrong one.
  struct WordCase {
    const char* text;
    Codes codes;
  };

  // Taking the array by reference lets N be deduced from the table. The check is an EXPECT, so one
  // wrong row does not hide the rows after it, and the tokens are freed after each row so that
  // none pile up.
  template <size_t N>
  void ExpectCodes(const WordCase (&cases)[N]) {
    for (const WordCase& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(CodesOf(c.text), c.codes);
      FreeAllTokens();
    }
  }
};

// Three codes stand for "(": kTokenCallParen opens the arguments after Call, kTokenIndexParen
// follows an array or a function used in an expression, and kTokenOpenParen is ordinary grouping.
// "Foo (1)" without Call therefore groups its argument, and "Arr (1)" is an index despite the
// blank. An undeclared name follows its context: an index parenthesis in an expression, a call
// parenthesis after Call.
TEST_F(ScanWordTest, CallsArraysAndBuiltInsMarkTheirParenthesis) {
  const WordCase cases[] = {
      {"Call Foo(1)",
       {kTokenCall, kTokenIdentifier, kTokenCallParen, kTokenNumber, kTokenCloseParen}},
      {"Foo (1)", {kTokenIdentifier, kTokenOpenParen, kTokenNumber, kTokenCloseParen}},
      {"y = Fn(1)",
       {kTokenIdentifier, kTokenEqual, kTokenIdentifier, kTokenIndexParen, kTokenNumber,
        kTokenCloseParen}},
      {"Arr (1) = 2",
       {kTokenIdentifier, kTokenIndexParen, kTokenNumber, kTokenCloseParen, kTokenEqual,
        kTokenNumber}},
      {"x = Abs(1)",
       {kTokenIdentifier, kTokenEqual, kTokenBuiltInFunction, kTokenIndexParen, kTokenNumber,
        kTokenCloseParen}},
      {"Beep", {kTokenBuiltInStatement}},
      {"Call Beep()", {kTokenCall, kTokenBuiltInStatement, kTokenCallParen, kTokenCloseParen}},
      {"MsgBox \"a\"", {kTokenBuiltInStatement, kTokenString}},
      {"x = MsgBox(\"a\")",
       {kTokenIdentifier, kTokenEqual, kTokenBuiltInFunction, kTokenIndexParen, kTokenString,
        kTokenCloseParen}},
      {"Call MsgBox(\"a\")",
       {kTokenCall, kTokenBuiltInStatement, kTokenCallParen, kTokenString, kTokenCloseParen}},
      {"Seek 1, 5", {kTokenSeek, kTokenNumber, kTokenComma, kTokenNumber}},
      {"x = Seek(1)",
       {kTokenIdentifier, kTokenEqual, kTokenBuiltInFunction, kTokenIndexParen, kTokenNumber,
        kTokenCloseParen}},
      {"x = InputB$(1, 2)",
       {kTokenIdentifier, kTokenEqual, kTokenBuiltInInput, kTokenIndexParen, kTokenNumber,
        kTokenComma, kTokenNumber, kTokenCloseParen}},
      {"x = undeclared(1)",
       {kTokenIdentifier, kTokenEqual, kTokenIdentifier, kTokenIndexParen, kTokenNumber,
        kTokenCloseParen}},
      {"Call undeclared(1)",
       {kTokenCall, kTokenIdentifier, kTokenCallParen, kTokenNumber, kTokenCloseParen}},
  };
  ExpectCodes(cases);
}

// The index counts tokens from 0: in "x = Input$(1, 1)" the tokens x and = come first, so the word
// under test is token 2. Input, Error and Width are keywords at the start of a statement, and
// Input and Error turn into built-in functions on the right of an assignment.
TEST_F(ScanWordTest, AmbiguousWordsAreRenamedByTheirContext) {
  const struct {
    const char* text;
    size_t index;
    int32_t code;
    int32_t builtIn;  // the built-in number of a built-in token
  } cases[] = {
      {"x = Input$(1, 1)", 2, kTokenBuiltInInput, 67},
      {"x = Input(1, 1)", 2, kTokenBuiltInInput, 67},
      {"Input #1, x", 0, kTokenInput, 0},
      {"x = Left(s, 1)", 2, kTokenBuiltInFunction, 84},
      {"x = String(3, 65)", 2, kTokenBuiltInFunction, 149},
      {"x = String$(3, 65)", 2, kTokenBuiltInFunction, 149},
      {"x = Error", 2, kTokenBuiltInFunction, 45},
      {"Error 5", 0, kTokenError, 0},
      {"On Error GoTo 0", 1, kTokenError, 0},
      {"On Local Error GoTo 0", 1, kTokenError, 0},
      {"Width #1, 80", 0, kTokenWidth, 0},
      {"Name a As b", 0, kTokenName, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<TokenRecord*> tokens = Scan(c.text);
    // Stops the test before the lookup below could run past the end of a short token list.
    ASSERT_GT(tokens.size(), c.index);
    EXPECT_EQ(tokens[c.index]->code, c.code);
    // A 0 in the table marks a keyword row, which has no built-in number to compare.
    if (c.builtIn != 0) {
      EXPECT_EQ(tokens[c.index]->payload.longValue, c.builtIn);
    }
    FreeAllTokens();
  }
  // Without the context, the words are plain names.
  std::vector<TokenRecord*> tokens = Scan("Name = Left + Width");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(TokenText(tokens[0]), "Name");
  EXPECT_EQ(TokenText(tokens[2]), "Left");
  EXPECT_EQ(TokenText(tokens[4]), "Width");
}

// Some keywords look at what follows before they settle. "Print #1," takes the # into
// kTokenPrintFile, while in "Print #1/1/96#" the # opens a date literal, so a plain Print and one
// number come out. Line Input, by contrast, leaves its # as a token. Default yields no token
// before Property and is a plain name before "=".
TEST_F(ScanWordTest, KeywordsWithTheirOwnScanning) {
  const WordCase cases[] = {
      {"On Event x", {kTokenOnEvent, kTokenIdentifier}},
      {"Line Input #1, s",
       {kTokenLineInput, kTokenHash, kTokenNumber, kTokenComma, kTokenIdentifier}},
      {"Line (1, 2)",
       {kTokenLine, kTokenOpenParen, kTokenNumber, kTokenComma, kTokenNumber, kTokenCloseParen}},
      {"Print #1, x", {kTokenPrintFile, kTokenNumber, kTokenComma, kTokenIdentifier}},
      {"Print #1/1/96#", {kTokenPrint, kTokenNumber}},
      {"Print x", {kTokenPrint, kTokenIdentifier}},
      {"Global.x = 1", {kTokenGlobal, kTokenDot, kTokenIdentifier, kTokenEqual, kTokenNumber}},
      {"Assert x > 1", {kTokenBuiltInStatement, kTokenIdentifier, kTokenGreater, kTokenNumber}},
      // Assert's "(" opens its arguments after Call; alone, a condition.
      {"Assert (x)", {kTokenBuiltInStatement, kTokenOpenParen, kTokenIdentifier, kTokenCloseParen}},
      {"Call Assert(x)",
       {kTokenCall, kTokenBuiltInStatement, kTokenCallParen, kTokenIdentifier, kTokenCloseParen}},
      {"Default Property Get", {kTokenProperty, kTokenGet}},
      {"Default = 1", {kTokenIdentifier, kTokenEqual, kTokenNumber}},
  };
  ExpectCodes(cases);
}

// The flags are left behind by the scan of the keyword itself. They stay set after Scan returns,
// hence the reset between steps: without it, the declaring flag from "Dim x" would satisfy the
// check for "Global x" too.
TEST_F(ScanWordTest, KeywordsSetTheFlagsTheParserReads) {
  Scan("Dim x");
  EXPECT_TRUE(ParseContext.declaring);
  EXPECT_TRUE(ParseContext.constantName);
  ParseContext = {};

  Scan("Global x");
  EXPECT_TRUE(ParseContext.declaring);
  ParseContext = {};

  Scan("On x GoTo 1");
  EXPECT_TRUE(ParseContext.labelContext);
  ParseContext = {};

  Scan("Print");
  EXPECT_TRUE(ScannerShared.printStatement);

  std::vector<TokenRecord*> tokens = Scan("Default Property");
  ASSERT_EQ(tokens.size(), 1u);
  // Default produces no token of its own, so this flag on the Property token is the trace it
  // leaves.
  EXPECT_EQ(tokens[0]->flags & kTokenFlagDefaultProperty, kTokenFlagDefaultProperty);

  tokens = Scan("Assert x");
  ASSERT_FALSE(tokens.empty());
  // The code of the token is the general kTokenBuiltInStatement; the payload tells that it is
  // Assert.
  EXPECT_EQ(tokens[0]->payload.longValue, kTokenAssert);
}

// The echo is the conditions' own text: up to the line end, the statement
// separator or the comment (either form), inside the call's parentheses.
TEST_F(ScanWordTest, AssertEchoesItsStatement) {
  struct Case {
    const char* text;
    const char* echo;
  };
  for (const Case& c : {Case{"Assert a = 1\nb", "a = 1"},
                        Case{"Assert a = 1 ' the reason\nb", "a = 1"},
                        Case{"Assert (a > 0)\t' why\nb", "(a > 0)"},
                        Case{"Assert s = \"it's\" ' a quote\nb", "s = \"it's\""},
                        Case{"Assert a = 2 REM comment\nb", "a = 2"},
                        Case{"Assert a = 2 Rem\nb", "a = 2"},
                        Case{"Assert a = 2   \nb", "a = 2"},
                        Case{"Call Assert(a = 2)\nb", "a = 2"},
                        Case{"Assert a = 2: Print 1\nb", "a = 2"},
                        Case{"Assert a = 2 :b\nc", "a = 2"},
                        Case{"Call Assert(a = 2): b\nc", "a = 2"},
                        Case{"Call Assert( a = 1, (a = 2) ) Rem why\nb", "a = 1, (a = 2)"}}) {
    Open(c.text);
    // Reads just to the end of the first statement, since the echo belongs to that one. Each text
    // holds a line end or a colon there, which is what ends the loop. In "Assert a = 2: Print 1"
    // it stops at the colon, and neither the colon nor the Print reaches the echo.
    for (int32_t token = NextToken(); token != kTokenEndOfLine && token != kTokenColon;)
      token = NextToken();
    EXPECT_STREQ(EndStatementEcho(), c.echo) << c.text;
  }
}

// The suffix goes into declaredType and not into the text: "y#" is the name y with type Double.
// The eight tokens are x, =, Chr, (, 65, ), + and y, which puts Chr at index 2 and y at 7.
TEST_F(ScanWordTest, SuffixesDeclareTheTypeAndMustAgreeWithTheName) {
  std::vector<TokenRecord*> tokens = Scan("x% = Chr$(65) + y#");
  ASSERT_EQ(tokens.size(), 8u);
  EXPECT_EQ(tokens[0]->declaredType, kTypeInteger);
  EXPECT_EQ(tokens[2]->code, kTokenBuiltInFunction);
  EXPECT_EQ(tokens[2]->declaredType, kTypeString);
  EXPECT_EQ(tokens[7]->declaredType, kTypeDouble);
  EXPECT_EQ(TokenText(tokens[7]), "y");

  // Error 10 is the answer to a suffix that does not fit the word: Abs has no $ form here, the
  // keyword Call takes none, and & contradicts the Integer that SetUp gave Fn. With %, which means
  // Integer, the same call passes.
  EXPECT_EQ(ErrorOf("x = Abs$(1)"), 10);
  EXPECT_EQ(ErrorOf("Call$ Foo"), 10);
  EXPECT_EQ(ErrorOf("x = Fn&(1)"), 10);
  EXPECT_EQ(ErrorOf("x = Fn%(1)"), 0);
}

// The first two checks run inside procedure P, where module-level statements are refused. After
// the switch to module scope the roles turn round: For and a lone Static fail, and Option Explicit
// is accepted.
TEST_F(ScanWordTest, KeywordsOutsideTheirScopeAreErrors) {
  EXPECT_EQ(ErrorOf("Option Explicit"), -152);
  EXPECT_EQ(ErrorOf("Type T"), -152);
  EnterDeclarationScope(module_, kScopeModule);
  EXPECT_EQ(ErrorOf("Static x"), -152);
  // Before a procedure head, Static is its modifier.
  EXPECT_EQ(ErrorOf("Static Function"), 0);
  // The look ahead for the procedure head has to cross a line continuation and the indentation
  // after it.
  EXPECT_EQ(ErrorOf("Static _\n  Sub"), 0);
  EXPECT_EQ(ErrorOf("For i = 1 To 2"), -152);
  EXPECT_EQ(ErrorOf("Option Explicit"), 0);
  EXPECT_EQ(ErrorOf("Dim x"), 0);
}

// Brackets around an ordinary name are dropped, along with a blank after the opening one, so "[
// Def]" reads as Def. A missing closing bracket gives -267.
TEST_F(ScanWordTest, BracketedNamesKeepTheirBracketsOnlyForPredefinedNames) {
  std::vector<TokenRecord*> tokens = Scan("x = [abc] + [ Def]");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(TokenText(tokens[2]), "abc");
  EXPECT_EQ(TokenText(tokens[4]), "Def");
  EXPECT_EQ(ErrorOf("x = [Print]"), -211);
  EXPECT_EQ(ErrorOf("x = [abc"), -267);
  // Once a symbol is declared under the bracketed spelling, the text that gave -211 above scans as
  // a name, and the token keeps the brackets so that it matches that symbol.
  Declare("[Print]", kSymbolVariable, kStorageModule);
  tokens = Scan("x = [Print]");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(TokenText(tokens[2]), "[Print]");
}

// The typeName flag holds for one name: the scan clears it, so it is set again before each step.
TEST_F(ScanWordTest, TypeNamesAndClassInitializers) {
  ParseContext.typeName = true;
  TokenRecord* integer = First("Integer");
  EXPECT_EQ(integer->code, kTokenTypeName);
  EXPECT_EQ(integer->symbol, PredefinedTypeSymbol(kTypeInteger));
  EXPECT_FALSE(ParseContext.typeName);

  ParseContext.typeName = true;
  // Nothing in this test declares Shape, yet its token comes with a symbol of kind kSymbolType.
  // Under static type checking, further down, an unknown type name is error -245 instead.
  TokenRecord* shape = First("Shape");
  EXPECT_EQ(shape->code, kTokenTypeName);
  ASSERT_NE(shape->symbol, nullptr);
  EXPECT_EQ(shape->symbol->kind, kSymbolType);

  ParseContext.typeName = true;
  // A parenthesis after the type name makes it a class initializer and sets newObject. That flag
  // outlives the scan, which is why the plain "Shape" in the next step is one too, until the test
  // clears it.
  EXPECT_EQ(First("Shape (1)")->code, kTokenClassInit);
  EXPECT_TRUE(ParseContext.newObject);

  ParseContext.typeName = true;
  EXPECT_EQ(First("Shape")->code, kTokenClassInit);  // New is still set
  ParseContext.newObject = false;

  ParseOptionDirective(module_, "Option Type Checking Static");
  ParseContext.typeName = true;
  EXPECT_EQ(ErrorOf("Unknown"), -245);
  EXPECT_NE(messages().back().text.find("Unknown"), std::string::npos);
}

// The scanner puts the constant's value into the token, so True arrives as the Integer -1 and
// Greeting as a string. The string is compared through its stored length, and TokenIsNamedConstant
// still tells it from a literal.
TEST_F(ScanWordTest, NamedConstantsStandForTheirValues) {
  std::vector<TokenRecord*> tokens = Scan("x = True + Greeting");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[2]->code, kTokenNumber);
  EXPECT_EQ(tokens[2]->valueType, kTypeInteger);
  EXPECT_EQ(tokens[2]->payload.integer, -1);
  EXPECT_EQ(tokens[4]->code, kTokenString);
  EXPECT_EQ(std::string(tokens[4]->payload.string.text, tokens[4]->payload.string.length), "hi");
  EXPECT_TRUE(TokenIsNamedConstant(tokens[4]));

  // With constantName set, the next name is read as a name and not replaced by its value, as a
  // declaration needs. The flag is used up by that one name.
  ParseContext.constantName = true;
  TokenRecord* name = First("Greeting");
  EXPECT_EQ(name->code, kTokenIdentifier);
  EXPECT_FALSE(ParseContext.constantName);
}

// P is a procedure of a module, so there is no object for Me to stand for.
TEST_F(ScanWordTest, MeNeedsAnImplicitObject) { EXPECT_EQ(ErrorOf("x = Me"), -261); }

TEST_F(ScanWordTest, UndeclaredNamesUsedAsObjectsOrFunctionsAreHandedToTheActions) {
  // The lambdas capture nothing and reach the lists because these are static. Static lists keep
  // their contents if the test runs again in the same process, hence the clearing.
  static std::vector<std::string>* objects = new std::vector<std::string>;
  static std::vector<std::string>* functions = new std::vector<std::string>;
  objects->clear();
  functions->clear();
  ScannerActions.declareImplicitObject = [](const char* name, const BiSourcePosition&) {
    objects->push_back(name);
  };
  ScannerActions.declareImplicitFunction = [](const char* name, const BiSourcePosition&) {
    functions->push_back(name);
  };
  // obj is reported because of the dot after it, and f because of its parenthesis. Fn is declared,
  // so it is not reported, and neither is x, which is undeclared but used as a plain variable.
  Scan("x = obj.Value + f(1) + Fn(2)");
  EXPECT_EQ(*objects, std::vector<std::string>{"obj"});
  EXPECT_EQ(*functions, std::vector<std::string>{"f"});

  // While a declaration is being read, the parenthesis after a new name does not make it a
  // function, so g must not be reported.
  ParseContext.declaring = true;
  functions->clear();
  Scan("g(1)");
  EXPECT_TRUE(functions->empty());
}

// Name and Type are keywords elsewhere, but here they begin a member line and become names. End
// Type must still be recognised, or the definition could not finish. String and Integer come out
// as identifiers because typeName is not set.
TEST_F(ScanWordTest, InATypeDefinitionWordsAtAStatementStartAreMemberNames) {
  EnterDeclarationScope(module_, kScopeModule);
  ParseContext.typeDefinition = true;
  std::vector<TokenRecord*> tokens = Scan("Name As String\nType As Integer\nEnd Type\n");
  Codes codes;
  for (const TokenRecord* token : tokens) codes.push_back(token->code);
  EXPECT_EQ(codes, (Codes{kTokenIdentifier, kTokenAs, kTokenIdentifier, kTokenEndOfLine,
                          kTokenIdentifier, kTokenAs, kTokenIdentifier, kTokenEndOfLine, kTokenEnd,
                          kTokenType, kTokenEndOfLine}));
  EXPECT_EQ(TokenText(tokens[0]), "Name");
  EXPECT_TRUE(ParseContext.declaring);
}

TEST_F(ScanWordTest, AClassHeaderReadsOnlyAsAsAKeyword) {
  ParseContext.classHeader = true;
  EXPECT_EQ(CodesOf("Print As Line"), (Codes{kTokenIdentifier, kTokenAs, kTokenIdentifier}));
}

// Even Arr, a declared array, loses its special treatment here: its parenthesis is the ordinary
// kTokenOpenParen, not the index form.
TEST_F(ScanWordTest, OnEventReadsKeywordsAndBuiltInsAsNames) {
  ParseContext.onEvent = true;
  EXPECT_EQ(CodesOf("Print Beep Arr(1)"),
            (Codes{kTokenIdentifier, kTokenIdentifier, kTokenIdentifier, kTokenOpenParen,
                   kTokenNumber, kTokenCloseParen}));
}

}  // namespace
