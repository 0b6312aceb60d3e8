/*
 * Makes and frees the scanner's tokens and keeps the live ones on a ring, so that FreeAllTokens
 * can release whatever is left. StartToken makes a record the current token and the error
 * position, CompleteToken notes it as a place to fall back to, and FreeToken removes these
 * references before the memory goes. A record owns its node list and, depending on its code, a
 * name, a text or a Variant in its payload.
 */
#include "compiler/bitoken.h"

#include <iterator>

#include "compiler/bierrpos.h"
#include "compiler/bimemory.h"
#include "compiler/bisource.h"
#include "compiler/bitree.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "foundation/zustrutil.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

// The links are circular backwards only: the head's prev is the newest record, while the newest
// record's next is null.
TokenRecord* g_ringHead = nullptr;  // the oldest record
TokenRecord* g_currentToken = nullptr;
TokenRecord* g_lastCompleted = nullptr;

// The names of codes 257 to 416, in code order.
const char* const kTokenNames[] = {
    "remark", "error", "identifier", "type name", "class init", "numeric constant",
    "string constant", "label identifier", "built-in function name", "built-in statement name",
    "built-in input$ name", "Const", "Load", "Unload", "'end of line'", "','", "'@'", "Call",
    "Declare", "Sub", "Function", "Lib", "Alias", "'('", "')'", "'('", "')'", "'('", "As", "ByVal",
    "TypeOf", "New", "Nothing", "Set", "DefInt", "DefLng", "DefSng", "DefDbl", "DefCur", "DefStr",
    "DefVar", "Dim", "Shared", "To", "Global", "ReDim", "Erase", "Do", "Loop", "While", "Until",
    "Exit", "End", "Select", "Type", "For", "Step", "Next", "Static", "Private", "GoSub", "GoTo",
    "Return", "Name", "If", "Then", "Else", "ElseIf", "Let", "LSet", "RSet", "On", "Error",
    "Local", "Resume", "Open", "Close", "Access", "Binary", "Input", "Output", "Read", "Write",
    "Append", "Random", "Lock", "Unlock", "Line", "Line Input", "Width", "Len", "Option",
    "Explicit", "Base", "';'", "Print", "Print #", "Circle", "PSet", "Scale", "Case", "Wend",
    "Stop", "ChDrive", "ChDir", "MkDir", "RmDir", "Kill", "Get", "Put", "Seek", "Preserve",
    "Assert", "Class", "Property", "WriteOnly", "ReadOnly", "Public", "On Event", "%DGlob",
    "%DCst", "'#'", "", "':'", "'.'", "'..'", "'.'", "Imp", "Eqv", "Xor", "Or", "And", "Not",
    "Is", "'='", "'>'", "'>='", "'<'", "'<='", "'<>'", "Like", "'&'", "'+'", "'-'", "Mod",
    "'\\'", "'*'", "'/'", "'-'", "'^'", "EXEC", "SQL", "END_EXEC", "Retry", "Continue",
    "LineInput", "Rename", "RecordLength", "Scale", ""};
// Keeps the table in step with the code range: 257 to 416 needs 160 entries, and codes without a
// name hold an empty string to keep their place.
static_assert(std::size(kTokenNames) == kTokenCodeLast - kTokenCodeFirst + 1);

// These codes keep an allocated C string in the payload. A further code that stores one must be
// listed here, or FreeToken will not release it.
bool OwnsName(const TokenRecord* record) {
  return record->code == kTokenIdentifier || record->code == kTokenLabel ||
         record->code == kTokenEndExec;
}

bool OwnsText(const TokenRecord* record) {
  // The length word is masked first, so bits outside the mask do not make an empty string look
  // like an owned text.
  return record->code == kTokenString && (record->payload.string.length & BiStringLengthMask);
}

// A Variant number (a named Variant constant) that became no node.
bool OwnsVariant(const TokenRecord* record) {
  return record->code == kTokenNumber && record->valueType == kTypeVariant;
}

// A record made and appended to the ring as its newest.
TokenRecord* AppendToken(TokenRecord* record) {
  if (!g_ringHead) {
    // A lone record is its own prev, which lets later appends find the newest without a walk.
    // After A, B and C, A.prev is C and C.next is null.
    record->prev = record;
    g_ringHead = record;
  } else {
    TokenRecord* newest = g_ringHead->prev;
    newest->next = record;
    record->prev = newest;
    g_ringHead->prev = record;
  }
  return record;
}

// Takes over the name, which must come from the allocator that ZuFree serves.
TokenRecord* IdentifierToken(char* ownedName, int32_t value) {
  TokenRecord* record = NewToken();
  record->code = kTokenIdentifier;
  record->declaredType = value;
  record->payload.cString = ownedName;
  return record;
}

}  // namespace

TokenRecord* NewToken() {
  return AppendToken(static_cast<TokenRecord*>(CompilerAllocZeroed(sizeof(TokenRecord))));
}

TokenRecord* StartToken() {
  TokenRecord* record = NewToken();
  g_currentToken = record;
  ErrorPositionToken = record;
  // The token is now the error position, so a node left from earlier must not compete with it.
  ErrorPositionNode = nullptr;
  return record;
}

void CompleteToken(TokenRecord* record) { g_lastCompleted = record; }

TokenRecord* CurrentToken() { return g_currentToken; }

void ClearCurrentToken() { g_currentToken = nullptr; }

void UnlinkToken(TokenRecord* record) {
  if (!record->prev) return;  // already off the ring
  if (record == g_ringHead) {
    g_ringHead = record->next;
    // The new head inherits the link to the newest record. With A and B, taking off A makes B its
    // own prev.
    if (g_ringHead) g_ringHead->prev = record->prev;
  } else {
    record->prev->next = record->next;
    if (record->next)
      record->next->prev = record->prev;
    else
      g_ringHead->prev = record->prev;
  }
  record->next = nullptr;
  // A null prev marks a record as off the ring, which makes a second unlink harmless.
  record->prev = nullptr;
}

void FreeToken(TokenRecord* record) {
  if (!record) return;
  // Cleared before the error position falls back to it below; otherwise freeing the last completed
  // token could leave the error position on released memory.
  if (record == g_lastCompleted) g_lastCompleted = nullptr;
  if (record == ErrorPositionToken) {
    ErrorPositionNode = nullptr;
    ErrorPositionToken = g_lastCompleted;
  }
  if (record == g_currentToken) g_currentToken = nullptr;
  UnlinkToken(record);
  // Detached before it is freed, so the record does not refer to nodes that are being released.
  ParseNode* nodes = record->nodeList;
  record->nodeList = nullptr;
  FreeParseNodeList(nodes);
  // What the payload owns is told by the code and value type, so these tests have to run while the
  // record still exists.
  if (OwnsName(record)) ZuFree(record->payload.cString);
  if (OwnsText(record)) FreeString(record->payload.string.text, record->payload.string.length);
  if (OwnsVariant(record)) ClearVariant(&record->payload.variant);
  ZuFree(record);
}

void FreeTokenLists(std::initializer_list<TokenRecord*> lists) {
  for (TokenRecord* record : lists) {
    while (record) {
      // Read first, because FreeToken releases the record that holds the link.
      TokenRecord* next = record->listNext;
      FreeToken(record);
      record = next;
    }
  }
}

// The loop ends because FreeToken takes the head off the ring and the next record moves up.
void FreeAllTokens() {
  while (g_ringHead) FreeToken(g_ringHead);
}

void ForgetTokenNodeLists() {
  for (TokenRecord* record = g_ringHead; record; record = record->next) record->nodeList = nullptr;
}

const char* TokenName(const TokenRecord* record) {
  if (!record || record->code == kTokenEndOfInput) return "'end of file'";
  if (record->code < kTokenCodeFirst || record->code > kTokenCodeLast) return "";
  // Code 259, for example, gives index 2, "identifier".
  return kTokenNames[record->code - kTokenCodeFirst];
}

TokenRecord* NewIdentifierToken(const char* name, int32_t value) {
  // A null name becomes an empty one, so the payload holds an owned string either way; running out
  // of memory is fatal.
  char* copy = ZuStrDup(name ? name : "");
  if (!copy) FatalError(-8);
  return IdentifierToken(copy, value);
}

TokenRecord* NewTempIdentifierToken(int32_t value) {
  // The generated name is handed straight to the token, which frees it.
  return IdentifierToken(MakeUniqueName("$Tmp", nullptr), value);
}
