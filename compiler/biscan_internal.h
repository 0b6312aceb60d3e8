#pragma once
#include <cstdint>

#include "compiler/bitoken.h"

struct BiSymbol;

// What the parts of the scanner share: its own flags, the text buffer in
// which a word, number or literal is collected, and the reading helpers.

namespace scan_internal {

struct ScannerFlags {
  bool labelAllowed = true;      // a number here is a line label; a "%" directive may stand here
  bool statementStart = true;    // after an end of line, ":", a label, Then or Else
  bool afterDot = false;         // the previous token was "." (or "!")
  bool afterMethodDot = false;   // the previous token was a method dot (a drawing word follows)
  bool afterBang = false;        // the previous token was "!"
  bool afterCall = false;        // the previous token was Call
  bool ifLine = false;           // an If was read on this line
  bool globalQualifier = false;  // Global "." qualifies the next name: look it up at program level
  bool indexParenPending = false;  // a "[" was pushed back for a "(": token 282
  bool callParenPending = false;   // a "{" was pushed back for a "(": token 284
  bool labelMode = false;          // only labels can follow
};
extern ScannerFlags Flags;

// The registry namespace through which a qualified name is being resolved.
extern BiSymbol* ClassCallObject;

// Character classes of the source (ASCII only: names are ASCII).
inline bool IsDigit(int32_t c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(int32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsWordChar(int32_t c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
inline bool IsBlank(int32_t c) { return c == ' ' || c == '\t'; }

// The text buffer: the text of the lexeme being scanned, NUL-terminated.
void ClearText();
void AppendText(int32_t c);
void AppendTextBytes(const char* bytes, int32_t count);
void DropTextEnd(uint32_t count);  // takes the last count bytes off
char* Text();
uint32_t TextLength();
void ReleaseText();

// One whole character of the code page: its bytes go to bytes (room for 4)
// and its byte count to *length, -1 when the bytes are no character (the
// first byte alone is consumed). Returns the first byte, or -1 at the end.
// The column counts the character once.
int32_t ReadWholeChar(char* bytes, int32_t* length);

// Reads past blanks and tabs and returns the next character.
int32_t SkipBlanks();
// Reads past blanks, tabs and line continuations and returns the next
// character.
int32_t SkipBlanksAndContinuations();
// The next character after blanks and continuations, left unread.
int32_t PeekNonBlank();
// Consumes what follows a "_": blanks, an optional ' comment, the line end.
void SkipLineContinuation();
// Goes past a line end just read, to column 1 of the next line. It warns
// about a line of more than 1023 characters under Option Compatibility,
// and once per input about the line 65535: at the end of a statement's
// line always, where the statement continues only under the option.
void PassLineEnd(bool statementEnds);
// A line or column number as a token position holds it.
uint16_t PositionNumber(uint32_t number);
// Reads the rest of a comment line by whole characters and returns the
// character that ended it ("\r" and "\n" are consumed), or -1 at the end.
int32_t SkipCommentText();

// Sets the token's length to the columns read since its start.
void MarkTokenExtent(TokenRecord* token);
// Reports the compile error at the token as far as it was read; gives the
// error token 258 (when the error does not end the compile).
int32_t RefuseToken(TokenRecord* token, int32_t number);
// Puts the "(" that is the next character back as the index-paren marker
// "[" or, with callParen, the call-paren marker "{".
void MarkParen(bool callParen);
// An owned copy of the text for a name or label token.
char* CopyName(const char* text);
// Whether a predefined symbol (a keyword, built-in, type or constant) has
// the name, whatever the program declares under it.
bool IsPredefinedName(const char* name);

// A word read ahead of the scanner, to be compared and then pushed back or
// taken. It reads word characters after first, up to one more than the
// longest word compared.
class WordAhead {
public:
  static constexpr int32_t kMaxLength = 8;

  explicit WordAhead(int32_t first);
  bool Is(const char* word) const;
  // Puts back every character read, the one after the word included.
  void PushBack();
  // Keeps the word consumed and puts back the character after it.
  void Take();

private:
  char chars_[kMaxLength + 2];
  int32_t count_ = 0;
  int32_t after_ = -1;  // the character read after the word
};

// The TypeCode of a type-suffix character, 0 for any other character.
int32_t SuffixType(int32_t c);

// The scans of the lexical forms, each after its first character. They fill
// the token and return its code, or 258 after an error that lets the scan
// go on (outside a compile).
int32_t ScanNumber(TokenRecord* token, int32_t first, bool afterDot);
// After "&H", "&O" or "&" when a digit of the base is next.
int32_t ScanRadixNumber(TokenRecord* token, int32_t base);
// 263, or 0 when the string could not be read (the scan goes on).
int32_t ScanString(TokenRecord* token);
// A date literal (262) or the "#" token 378.
int32_t ScanDateOrHash(TokenRecord* token);
// After a "#": whether a date literal follows it. When one does, the "#"
// and the literal are put back; otherwise only the "#" stays read.
bool IsDateLiteralAhead();
// 271 when the comment ended at a line end, 0 when it continued the
// statement or ended the input.
int32_t ScanComment();
// A directive's token, or 257 after a %Rem block.
int32_t ScanDirective(TokenRecord* token, bool labelAllowed);
// A word after its first letter; bracketed when a "[" came first.
int32_t ScanIdentifier(TokenRecord* token, bool bracketed, int32_t first);
// The keyword's token, after its special scanning.
int32_t ScanKeyword(TokenRecord* token, BiSymbol* keyword);
// The word of the text buffer as a member of the member-context symbol;
// without one, as a member that the expression builder finds by name.
int32_t ResolveMemberName(TokenRecord* token);

}  // namespace scan_internal
