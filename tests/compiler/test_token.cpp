/*
 * Exercises the token records of the compiler: how they are created, linked into a ring, freed and
 * named, and how they supply the position of an error. StartToken makes a record both the current
 * and the error token, and CompleteToken makes it the one to fall back on. The error position, the
 * current token and the ring are shared state, so the order of calls within a test matters. Leaks
 * are found by comparing the count of live blocks before and after.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compiler/bierrpos.h"
#include "compiler/bitoken.h"
#include "compiler/bitree.h"
#include "compiler_fixture.h"
#include "foundation/zustrutil.h"
#include "symbols/opcodes.h"
#include "values/bistringvalue.h"

namespace {

using TokenTest = CompilerTest;

// Gives a non-null address for tests that look only at whether a symbol is set; it must not be
// dereferenced.
BiSymbol* SomeSymbol() {
  static char symbol;
  return reinterpret_cast<BiSymbol*>(&symbol);
}

TEST_F(TokenTest, RecordsLeaveTheRingInAnyOrderAndFreeWhatTheyOwn) {
  FreeNode(NewNode(kOpConstantInteger, nullptr, 0), false);  // a small node ready for reuse
  // Counted once a small node waits on the free list: the newest token's first node takes it and
  // gives it back, while the four-child node is allocated and released. Without the waiting node,
  // the count would end one too high.
  const int64_t before = ZuLiveBlockCount();
  TokenRecord* oldest = NewIdentifierToken("alpha", 0);
  TokenRecord* label = NewToken();
  label->code = kTokenLabel;
  label->payload.cString = ZuStrDup("10");
  TokenRecord* text = NewToken();
  text->code = kTokenString;
  text->payload.string = TemporaryStringOf("hello");
  NewToken()->code = kTokenString;  // an empty String constant owns no text
  TokenRecord* newest = NewToken();
  newest->nodeList = NewNode(kOpConstantInteger, nullptr, 0);
  newest->nodeList->next = NewNode(kOpConstantInteger, nullptr, 4);

  FreeToken(text);    // a middle record
  FreeToken(oldest);  // the head
  FreeToken(newest);  // the newest, with its node list
  FreeToken(nullptr);
  FreeAllTokens();
  EXPECT_EQ(ZuLiveBlockCount(), before);
}

TEST_F(TokenTest, FreeingTheErrorTokenMovesTheErrorPositionToTheLastCompletedToken) {
  TokenRecord* first = StartToken();
  CompleteToken(first);
  TokenRecord* second = StartToken();
  EXPECT_EQ(ErrorPositionToken, second);
  EXPECT_EQ(CurrentToken(), second);
  // Set so that the test can see the node dropped together with the error token it belongs with.
  ErrorPositionNode = NewNode(kOpConstantInteger, nullptr, 0);

  FreeToken(second);
  EXPECT_EQ(ErrorPositionToken, first);
  EXPECT_EQ(ErrorPositionNode, nullptr);
  EXPECT_EQ(CurrentToken(), nullptr);

  FreeToken(first);  // the last completed token too: no position is left
  EXPECT_EQ(ErrorPositionToken, nullptr);
}

TEST_F(TokenTest, ListsAreFreedThroughTheirListLinks) {
  TokenRecord* a = NewIdentifierToken("a", 0);
  TokenRecord* b = NewIdentifierToken("b", 0);
  TokenRecord* c = NewIdentifierToken("c", 0);
  a->listNext = b;
  a->listTail = b;
  TokenRecord* kept = NewIdentifierToken("kept", 0);
  // Here b goes with a through listNext, the null entry is skipped, and c is a list of one.
  FreeTokenLists({a, nullptr, c});
  // Only the record outside the lists is left on the ring.
  TokenRecord* next = NewToken();
  EXPECT_EQ(kept->next, next);
  EXPECT_EQ(next->prev, kept);
  EXPECT_EQ(kept->prev, next) << "the oldest record points at the newest";
}

TEST_F(TokenTest, TokenNamesComeFromTheCodeTable) {
  struct Case {
    int32_t code;
    const char* name;
  };
  // Codes without a name, and a code past the last one, give an empty string instead of failing.
  const Case cases[] = {
      {kTokenEndOfInput, "'end of file'"}, {kTokenRemark, "remark"},
      {kTokenEndOfLine, "'end of line'"},  {kTokenIndexParen, "'('"},
      {kTokenLineInput, "Line Input"},     {kTokenOnEvent, "On Event"},
      {kTokenDGlob, "%DGlob"},             {379, ""},
      {kTokenIntDivide, "'\\'"},           {kTokenEndExec, "END_EXEC"},
      {kTokenScaleWord, "Scale"},          {kTokenCodeLast, ""},
      {100, ""},                           {kTokenCodeLast + 1, ""},
  };
  for (const Case& c : cases) {
    // A zeroed record on the stack is enough, as it never joins the ring and owns nothing.
    TokenRecord record{};
    record.code = c.code;
    EXPECT_STREQ(TokenName(&record), c.name) << c.code;
  }
  EXPECT_STREQ(TokenName(nullptr), "'end of file'");
}

TEST_F(TokenTest, IdentifierTokensOwnACopyOfTheirName) {
  char name[] = "Total";
  TokenRecord* token = NewIdentifierToken(name, 6);
  // Changing the caller's buffer afterwards shows that the token kept its own text.
  name[0] = 'X';
  EXPECT_EQ(token->code, kTokenIdentifier);
  EXPECT_EQ(token->declaredType, 6);
  EXPECT_STREQ(token->payload.cString, "Total");

  TokenRecord* first = NewTempIdentifierToken(13);
  TokenRecord* second = NewTempIdentifierToken(13);
  EXPECT_EQ(std::strncmp(first->payload.cString, "$Tmp", 4), 0);
  EXPECT_STRNE(first->payload.cString, second->payload.cString);
  EXPECT_EQ(second->declaredType, 13);
}

TEST_F(TokenTest, TheErrorPositionIsTheNodeElseTheToken) {
  BiSourcePosition position{};
  EXPECT_FALSE(CompilerErrorPosition(&position));

  TokenRecord* token = StartToken();
  token->position = {4, 9, 3};
  ASSERT_TRUE(CompilerErrorPosition(&position));
  EXPECT_EQ(position.line, 4);
  EXPECT_EQ(position.column, 9);

  const BiSourcePosition nodePosition = {7, 2, 5};
  ErrorPositionNode = NewNode(kOpConstantInteger, &nodePosition, 0);
  ASSERT_TRUE(CompilerErrorPosition(&position));
  EXPECT_EQ(position.line, 7);
  EXPECT_EQ(position.length, 5);
}

TEST_F(TokenTest, ACompileErrorIsReportedAtTheErrorPosition) {
  TokenRecord* token = StartToken();
  token->position = {12, 5, 4};
  // The message is recorded before the exception leaves CompileError, so exactly one is there
  // afterwards.
  EXPECT_THROW(CompileError(-10, "x"), ZuCompileAbandon);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "unexpected x");
  EXPECT_EQ(messages()[0].position.line, 12);
  EXPECT_EQ(messages()[0].position.column, 5);
  EXPECT_EQ(messages()[0].position.length, 4);
}

TEST_F(TokenTest, ASyntaxErrorNamesTheCurrentTokenWhenNoErrorTokenIsSet) {
  EXPECT_EQ(SyntaxErrorToken(), nullptr);
  TokenRecord* token = StartToken();
  token->code = kTokenThen;
  // StartToken has made this the error token, so it is cleared to reach the fallback to the
  // current token. That fallback also drops the node, which would otherwise take precedence as the
  // position.
  ErrorPositionToken = nullptr;
  ErrorPositionNode = NewNode(kOpConstantInteger, nullptr, 0);
  EXPECT_EQ(SyntaxErrorToken(), token);
  EXPECT_EQ(ErrorPositionToken, token);
  EXPECT_EQ(ErrorPositionNode, nullptr);

  token->code = kTokenEndOfInput;
  EXPECT_EQ(SyntaxErrorToken(), nullptr) << "the end of input is no token";

  token->code = kTokenThen;
  // With a usable token, the given text gives way to a message that names the token.
  EXPECT_THROW(ParseErrorText("syntax error"), ZuCompileAbandon);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "unexpected Then");
}

TEST_F(TokenTest, ConstantTokensWithASymbolStandForNamedConstants) {
  struct Case {
    int32_t code;
    bool withSymbol;
    bool named;
  };
  // Both conditions must hold: a number or string code, and a symbol. An identifier with a symbol
  // does not count.
  const Case cases[] = {
      {kTokenNumber, true, true},       {kTokenString, true, true},  {kTokenNumber, false, false},
      {kTokenIdentifier, true, false},  {kTokenString, false, false},
  };
  for (const Case& c : cases) {
    TokenRecord record{};
    record.code = c.code;
    record.symbol = c.withSymbol ? SomeSymbol() : nullptr;
    EXPECT_EQ(TokenIsNamedConstant(&record), c.named) << c.code;
  }
  EXPECT_FALSE(TokenIsNamedConstant(nullptr));
}

}  // namespace
