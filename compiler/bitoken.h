#pragma once
#include <cstdint>
#include <initializer_list>

#include "foundation/zuengine.h"
#include "symbols/bitokencodes.h"
#include "values/bivaluecell.h"

struct BiSymbol;
struct ParseNode;

// Token flag bits.
inline constexpr uint8_t kTokenFlagDefaultProperty = 0x10;  // Property was preceded by Default
inline constexpr uint8_t kTokenFlagBangMember = 0x20;  // a member reached through "!", passed as a string
// A function named first in a statement, or after Call, without "(": the
// statement calls it (its arguments, if any, follow unparenthesised).
inline constexpr uint8_t kTokenFlagCallStatement = 0x80;

// One token. Every record lives on the process-wide token ring, oldest
// first, from the moment it is made until it is freed.
struct TokenRecord {
  TokenRecord* next;  // newer record on the ring; null for the newest
  TokenRecord* prev;  // older record; the oldest points at the newest; null off the ring
  int32_t code;          // TokenCode; 0 at the end of input
  int32_t valueType;     // TypeCode of the constant in the payload
  int32_t declaredType;  // TypeCode named by a type suffix, 0 for none
  uint8_t flags;
  BiSourcePosition position;
  BiSymbol* implicitObject;  // the object (Me) through which a class member is reached
  BiSymbol* symbol;          // what the scanner resolved the word to
  ParseNode* nodeList;       // nodes attached to the token, chained through next; freed with it
  // Identifier and label tokens: the owned name in cString; END-EXEC: the
  // owned text of the embedded SQL statement in cString. String constants:
  // an owned text unless its length is 0. Numbers: the value in the width of
  // the value type. Date literals: a Variant. Built-in names: the built-in id.
  ValueCell payload;
  TokenRecord* listNext;  // next record of a list the parser builds
  TokenRecord* listTail;  // in a list's first record: its last record
};

// A zero-filled record appended to the ring as its newest.
TokenRecord* NewToken();
// The start of the parser's next token: a new record that becomes the
// current token and the error position (the error node is cleared). The
// scanner fills it, then CompleteToken records it as the last completed.
TokenRecord* StartToken();
void CompleteToken(TokenRecord* record);
TokenRecord* CurrentToken();
// Forgets the current token without freeing it (the source is closed).
void ClearCurrentToken();

// Frees the record with its node list and its owned payload; null is
// ignored. The error position moves to the last completed token when it
// was this one.
void FreeToken(TokenRecord* record);
// Frees every record of each list, walking it through listNext.
void FreeTokenLists(std::initializer_list<TokenRecord*> lists);
// Frees every record of the ring, oldest first.
void FreeAllTokens();
// Takes the record off the ring without freeing it (it now belongs to a
// node kept inside a symbol).
void UnlinkToken(TokenRecord* record);
// Forgets the node lists of every record on the ring without freeing them
// (the failure clean-up frees those nodes through the node ring).
void ForgetTokenNodeLists();

// A name for "unexpected %s": "'end of file'" for code 0 or no token.
const char* TokenName(const TokenRecord* record);

// A new identifier token (259) holding an owned copy of the name, with the
// value in its declared-type word.
TokenRecord* NewIdentifierToken(const char* name, int32_t value);
// As NewIdentifierToken, with a generated unique name "$Tmp...".
TokenRecord* NewTempIdentifierToken(int32_t value);
