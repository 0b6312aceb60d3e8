/*
 * Gives the token scanners one growing, NUL-terminated text buffer, and ways to read ahead in the
 * source and put characters back. A scanner empties the buffer with ClearText, appends while it
 * reads, and copies the result into its token before the next word overwrites it. Blanks and line
 * continuations passed while looking ahead are gone for good; just the characters after them are
 * put back. Buffer and flags are global, so one scan runs at a time.
 */
#include <algorithm>
#include <cstring>

#include "compiler/bimemory.h"
#include "compiler/biscan_internal.h"
#include "compiler/bisource.h"
#include "foundation/bistringcell.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "foundation/zustrutil.h"
#include "platform/codepage.h"
#include "symbols/bisym_table.h"
#include "symbols/zwbi_options.h"

namespace scan_internal {

namespace {

constexpr uint32_t kTextBufferStep = 2048;
// A line whose end stands beyond this column has more than 1023 characters.
constexpr uint32_t kLongLineColumn = 1024;
constexpr uint32_t kManyLines = 65535;

struct TextBuffer {
  char* text = nullptr;
  uint32_t length = 0;  // without the NUL
  uint32_t capacity = 0;
};

TextBuffer g_text;

// Room for count more bytes and the NUL; false when a lexeme would grow
// longer than a String can hold (error 14, "Out of string space").
bool ReserveText(uint32_t count) {
  // Subtracting from the limit, not adding to the length, keeps a huge count from wrapping around.
  if (count > BiStringLengthMask - g_text.length) {
    CompileError(14);
    return false;
  }
  uint32_t needed = g_text.length + count + 1;
  if (needed <= g_text.capacity) return true;
  // Grows by at least a step, and geometrically, so a long line costs
  // linear time.
  uint32_t growth = std::max(kTextBufferStep, g_text.capacity / 2);
  // From empty, the first request gives 2048 bytes; a full buffer of 8192 grows by half to 12288.
  uint32_t capacity = std::max(needed, g_text.capacity + growth);
  g_text.text = static_cast<char*>(CompilerRealloc(g_text.text, capacity));
  g_text.capacity = capacity;
  return true;
}

}  // namespace

ScannerFlags Flags;
// Set while a name after a namespace and its dot is looked up; null again once ScanIdentifier
// returns.
BiSymbol* ClassCallObject = nullptr;

void ClearText() {
  // Makes sure a buffer exists before the NUL is written, on first use and after ReleaseText.
  ReserveText(0);
  g_text.length = 0;
  g_text.text[0] = '\0';
}

void AppendText(int32_t c) {
  if (!ReserveText(1)) return;
  g_text.text[g_text.length++] = static_cast<char>(c);
  g_text.text[g_text.length] = '\0';
}

void AppendTextBytes(const char* bytes, int32_t count) {
  if (!ReserveText(static_cast<uint32_t>(count))) return;
  std::memcpy(g_text.text + g_text.length, bytes, static_cast<size_t>(count));
  g_text.length += static_cast<uint32_t>(count);
  g_text.text[g_text.length] = '\0';
}

void DropTextEnd(uint32_t count) {
  g_text.length -= std::min(count, g_text.length);
  g_text.text[g_text.length] = '\0';
}

// The pointer holds until the next append, which may move the buffer.
char* Text() { return g_text.text; }

uint32_t TextLength() { return g_text.length; }

void ReleaseText() {
  ZuFree(g_text.text);
  g_text = TextBuffer{};
}

// Returns the first byte, with all the character's bytes in bytes. A length of -1 means they form
// no character: the later bytes are put back but the first stays read, so a caller that goes on
// still advances.
int32_t ReadWholeChar(char* bytes, int32_t* length) {
  int32_t c = ReadChar();
  *length = c < 0 ? 0 : 1;
  if (c < 0) return -1;
  bytes[0] = static_cast<char>(c);
  if (c < 0x80 || CodePageGetKind() == CodePageKind::SingleByte) return c;
  // Trail bytes until the bytes make one character; a line end or the end
  // of the input is never part of one.
  const int32_t most = std::min(CodePageMaxCharLen(), 4);
  int32_t count = 1;
  while (CodePageCharLen(bytes, static_cast<size_t>(count)) <= 0) {
    int32_t next = count < most ? ReadChar() : -1;
    if (next < 0 || next == '\n' || next == '\r') {
      UngetChar(next);
      while (count > 1) UngetChar(static_cast<unsigned char>(bytes[--count]));
      *length = -1;
      return c;
    }
    bytes[count++] = static_cast<char>(next);
  }
  *length = count;
  // A character counts as one column: after two bytes the column steps back by one.
  SetSourceColumn(SourceColumn() - static_cast<uint32_t>(count - 1));
  return c;
}

int32_t SkipBlanks() {
  int32_t c = ReadChar();
  while (IsBlank(c)) c = ReadChar();
  return c;
}

int32_t SkipBlanksAndContinuations() {
  for (;;) {
    int32_t c = SkipBlanks();
    if (c != '_') return c;
    SkipLineContinuation();
  }
}

int32_t PeekNonBlank() {
  int32_t c = SkipBlanksAndContinuations();
  UngetChar(c);
  return c;
}

void SkipLineContinuation() {
  int32_t c = SkipBlanks();
  if (c == '\'') c = SkipCommentText();
  if (c == '\r') c = ReadChar();
  if (c != '\n') {
    UngetChar(c);
    if (TokenRecord* token = CurrentToken())
      token->position = {PositionNumber(SourceLine()), PositionNumber(SourceColumn()), 1};
    CompileError(-153);
    return;
  }
  PassLineEnd(false);
}

void PassLineEnd(bool statementEnds) {
  const bool compatibility = GetOptionCompatibility();
  if (compatibility && SourceColumn() > kLongLineColumn) CompileWarning(-154);
  // TakeLineCountWarning comes last, so it is asked only when the warning is otherwise due.
  if ((statementEnds || compatibility) && SourceLine() >= kManyLines && TakeLineCountWarning())
    CompileWarning(-155);
  StartNextSourceLine();
}

uint16_t PositionNumber(uint32_t number) {
  // Stops at 65535, where a plain cast would turn 65536 into 0.
  return static_cast<uint16_t>(std::min(number, kManyLines));
}

int32_t SkipCommentText() {
  char bytes[4];
  for (;;) {
    int32_t length = 0;
    int32_t c = ReadWholeChar(bytes, &length);
    if (c < 0 || c == '\n' || c == '\r') return c;
    if (length < 0) CompileError(-277);
  }
}

void MarkTokenExtent(TokenRecord* token) {
  // From column 5 to column 12 gives length 7; a scan that moved on to a lower column gives 0.
  uint32_t column = SourceColumn();
  uint32_t start = token->position.column;
  token->position.length = column > start ? PositionNumber(column - start) : 0;
}

int32_t RefuseToken(TokenRecord* token, int32_t number) {
  MarkTokenExtent(token);
  CompileError(number);
  return kTokenScanError;
}

// Call only after PeekNonBlank returned "(". Later peeks then see "{" or "[" in its place.
void MarkParen(bool callParen) {
  ReadChar();  // the "(" that PeekNonBlank left
  if (callParen) {
    Flags.callParenPending = true;
    UngetChar('{');
  } else {
    Flags.indexParenPending = true;
    UngetChar('[');
  }
}

char* CopyName(const char* text) {
  char* copy = ZuStrDup(text);
  if (!copy) FatalError(-8);
  return copy;
}

WordAhead::WordAhead(int32_t first) {
  int32_t c = first;
  // May store one character beyond kMaxLength, which is how Is recognizes a word that is too long.
  while (IsWordChar(c) && count_ <= kMaxLength) {
    chars_[count_++] = static_cast<char>(c);
    c = ReadChar();
  }
  chars_[count_] = '\0';
  after_ = c;
}

bool WordAhead::Is(const char* word) const {
  return count_ <= kMaxLength && !IsWordChar(after_) && NamesEqual(chars_, word);
}

void WordAhead::PushBack() {
  // Last read goes back first, so the word is read again in order. Callers end each lookahead with
  // either PushBack or Take, never both.
  UngetChar(after_);
  for (int32_t i = count_; i > 0; --i) UngetChar(static_cast<unsigned char>(chars_[i - 1]));
}

void WordAhead::Take() { UngetChar(after_); }

}  // namespace scan_internal
