#include "compiler/biscan_internal.h"
#include "compiler/bisource.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/bisym_table.h"
#include "symbols/zinterp_preload.h"
#include "symbols/zwbi_options.h"

namespace scan_internal {

namespace {

// The width of the pre-scanner's header marker "%decl " with its blank.
constexpr uint32_t kHeaderMarkerWidth = 6;

// The letters from the next character on, into the text buffer; the
// character after them is left unread.
void CollectLetters() {
  ClearText();
  int32_t c = ReadChar();
  for (; IsLetter(c); c = ReadChar()) AppendText(c);
  UngetChar(c);
}

// Skips the lines of a %Rem block after the %Rem line, up to the line that
// starts with %EndRem; the rest of that line is skipped too, and its line
// end is left to be scanned.
int32_t SkipRemBlock(TokenRecord* token) {
  int32_t c = SkipCommentText();
  for (;;) {
    if (c == '\r') c = ReadChar();
    if (c != '\n') {
      UngetChar(c);
      if (c >= 0) {
        c = SkipCommentText();
        continue;
      }
      return RefuseToken(token, kRemNotTerminated);
    }
    PassLineEnd(false);
    c = SkipBlanks();
    if (c != '%') continue;
    CollectLetters();
    if (NamesEqual(Text(), "endrem")) break;
    c = SkipCommentText();
  }
  c = SkipCommentText();
  if (c == '\r') {
    int32_t next = ReadChar();
    if (next != '\n') UngetChar(next);
    c = '\n';
  }
  UngetChar(c);
  return kTokenRemark;
}

}  // namespace

int32_t ScanComment() {
  char bytes[4];
  bool afterBlank = false;
  bool continuation = false;  // a "_" after a blank, then only blanks
  for (;;) {
    int32_t length = 0;
    int32_t c = ReadWholeChar(bytes, &length);
    if (c < 0) return 0;
    if (c == '\r') {
      int32_t next = ReadChar();
      if (next != '\n') UngetChar(next);
      c = '\n';
    }
    if (c == '\n') {
      if (!continuation) return kTokenEndOfLine;
      PassLineEnd(false);
      return 0;
    }
    if (length < 0) CompileError(-277);
    if (IsBlank(c)) {
      afterBlank = true;
      continue;
    }
    continuation = c == '_' && afterBlank;
    afterBlank = false;
  }
}

int32_t ScanDirective(TokenRecord* token, bool labelAllowed) {
  CollectLetters();
  const char* name = Text();
  if (NamesEqual(name, "dglob")) return kTokenDGlob;
  if (NamesEqual(name, "dcst")) return kTokenDCst;
  if (NamesEqual(name, "decl")) {
    // In a preload the pre-scanner wrote "%decl " in front of a procedure
    // header: the header's places are counted as in the user's text.
    if (PreloadPassActive() && SourceColumn() >= kHeaderMarkerWidth)
      SetSourceColumn(SourceColumn() - kHeaderMarkerWidth);
    return kTokenDeclare;
  }
  if (NamesEqual(name, "rem") && !GetOptionCompatibility()) {
    if (!labelAllowed) return RefuseToken(token, kDirectiveNotAtLineStart);
    return SkipRemBlock(token);
  }
  // A directive that names a file is refused: the server compiles sources
  // its clients send, and must not read its own files for them.
  return RefuseToken(token, kInvalidDirective);
}

}  // namespace scan_internal
