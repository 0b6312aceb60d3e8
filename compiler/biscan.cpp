#include "compiler/biscan.h"

#include "compiler/bicompiler.h"
#include "compiler/biscan_internal.h"
#include "compiler/bisource.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "symbols/zwbi_options.h"

using namespace scan_internal;

namespace {

// A token code of its own for "scan on": the character was skipped.
constexpr int32_t kScanOn = -1;

constexpr uint32_t kMaxLabelLength = 40;

// The token starts at the character just read.
void StartTokenAt(TokenRecord* token) {
  token->code = 0;
  token->valueType = 0;
  token->declaredType = 0;
  token->flags = 0;
  token->implicitObject = nullptr;
  token->symbol = nullptr;
  token->payload = ValueCell{};
  token->position = {PositionNumber(SourceLine()), PositionNumber(SourceColumn() - 1), 0};
}

int32_t EndOfLine() {
  PassLineEnd(true);
  Flags.ifLine = false;
  return kTokenEndOfLine;
}

int32_t InvalidCharacter(TokenRecord* token, int32_t c) {
  token->position.length = 1;
  if (c >= ' ' && c < 0x7F)
    CompileError(-156, c);
  else
    CompileError(-157, c);
  return kTokenScanError;
}

// A line label of digits, with one decimal point and further digits; one
// that begins with "." starts with it. A ":" after it is taken.
int32_t ScanNumericLabel(TokenRecord* token, int32_t c, bool afterDot) {
  ClearText();
  bool point = afterDot;
  if (afterDot) AppendText('.');
  for (;;) {
    for (; IsDigit(c); c = ReadChar()) AppendText(c);
    if (c != '.' || point) break;
    int32_t next = ReadChar();
    if (!IsDigit(next)) {
      UngetChar(next);
      break;
    }
    AppendText('.');
    point = true;
    c = next;
  }
  UngetChar(c);
  MarkTokenExtent(token);
  if (TextLength() > kMaxLabelLength && GetOptionCompatibility()) return RefuseToken(token, -251);
  c = SkipBlanksAndContinuations();
  if (c != ':') UngetChar(c);
  token->payload.cString = CopyName(Text());
  token->code = kTokenLabel;
  return kTokenLabel;
}

int32_t ScanNumberOrLabel(TokenRecord* token, int32_t c, bool afterDot) {
  if (Flags.labelAllowed || Flags.labelMode) return ScanNumericLabel(token, c, afterDot);
  return ScanNumber(token, c, afterDot);
}

bool IsOctalDigit(int32_t c) { return c >= '0' && c <= '7'; }
bool IsHexDigit(int32_t c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// "&H", "&O" or "&" and an octal digit start a number; else "&" concatenates.
int32_t ScanAmpersand(TokenRecord* token) {
  int32_t c = ReadChar();
  if (IsOctalDigit(c)) {
    UngetChar(c);
    return ScanRadixNumber(token, 8);
  }
  if (c == 'H' || c == 'h' || c == 'O' || c == 'o') {
    int32_t base = c == 'H' || c == 'h' ? 16 : 8;
    int32_t next = ReadChar();
    UngetChar(next);
    if (base == 16 ? IsHexDigit(next) : IsOctalDigit(next)) return ScanRadixNumber(token, base);
  }
  UngetChar(c);
  return kTokenConcat;
}

bool IsMethodWord(const WordAhead& word) {
  for (const char* name : {"Circle", "Line", "PSet", "Print", "Scale"})
    if (word.Is(name)) return true;
  return false;
}

// "." before a number, before a drawing statement's name (a method dot),
// or between a reference and a member.
int32_t ScanDot(TokenRecord* token) {
  int32_t c = ReadChar();
  if (IsDigit(c)) return ScanNumberOrLabel(token, c, true);
  UngetChar(c);
  c = SkipBlanksAndContinuations();
  if (c == '?') {
    UngetChar(c);
    return kTokenMethodDot;
  }
  WordAhead word(c);
  word.PushBack();
  return IsMethodWord(word) ? kTokenMethodDot : kTokenDot;
}

// ":" separates statements; one before an Else on a single-line If is
// dropped.
int32_t ScanColon() {
  int32_t c = SkipBlanksAndContinuations();
  if (!IsLetter(c) || !Flags.ifLine) {
    UngetChar(c);
    return kTokenColon;
  }
  WordAhead word(c);
  word.PushBack();
  return word.Is("else") ? kScanOn : kTokenColon;
}

int32_t ScanBracket(TokenRecord* token) {
  if (Flags.indexParenPending) {
    Flags.indexParenPending = false;
    return kTokenIndexParen;
  }
  int32_t c = SkipBlanksAndContinuations();
  if (IsLetter(c)) return ScanIdentifier(token, true, c);
  UngetChar(c);
  return InvalidCharacter(token, '[');
}

int32_t ScanOperator(int32_t c) {
  int32_t next = ReadChar();
  if (c == '<' && next == '=') return kTokenLessEqual;
  if (c == '<' && next == '>') return kTokenNotEqual;
  if (c == '>' && next == '=') return kTokenGreaterEqual;
  UngetChar(next);
  return c == '<' ? kTokenLess : kTokenGreater;
}

// The end of input also ends the package that the module's embedded SQL
// opened.
int32_t EndOfInput() {
  if (const auto finishPrecompile = ZuGetEngineServices().finishPrecompile) finishPrecompile(true);
  return kTokenEndOfInput;
}

// One lexeme from its first character: its token code, or kScanOn when
// the character (or a comment or a %Rem block) produced none.
int32_t Dispatch(TokenRecord* token, int32_t c) {
  switch (c) {
    case -1: return EndOfInput();
    case 7:
    case 8:
    case 11:
    case 12:
    case '\r':
    case 26:
    case 127: return kScanOn;
    case '\n': return EndOfLine();
    case '\'':
      StopStatementEchoAtComment();
      return ScanComment() == kTokenEndOfLine ? EndOfLine() : kScanOn;
    case '"': return ScanString(token) == kTokenString ? kTokenString : kScanOn;
    case '#': return ScanDateOrHash(token);
    case '%': {
      int32_t code = ScanDirective(token, Flags.labelAllowed);
      return code == kTokenRemark ? kScanOn : code;
    }
    case '&': return ScanAmpersand(token);
    case '(': return kTokenOpenParen;
    case ')': return kTokenCloseParen;
    case '*': return kTokenMultiply;
    case '+': return kTokenPlus;
    case ',': return kTokenComma;
    case '-': return kTokenMinus;
    case '/': return kTokenDivide;
    case '\\': return kTokenIntDivide;
    case '^': return kTokenPower;
    case '.': return ScanDot(token);
    case '!': return kTokenDot;
    case ':': return ScanColon();
    case ';': return kTokenSemicolon;
    case '<':
    case '>': return ScanOperator(c);
    case '=': return kTokenEqual;
    case '?': ScannerShared.printStatement = true; return kTokenPrint;
    case '@':
      if (!ScannerShared.expressionMarkerPending) return InvalidCharacter(token, c);
      ScannerShared.expressionMarkerPending = false;
      SetSourceColumn(SourceColumn() - 1);  // the marker is not the user's text
      return kTokenExpressionMarker;
    case '[': return ScanBracket(token);
    case '{':
      if (!Flags.callParenPending) return InvalidCharacter(token, c);
      Flags.callParenPending = false;
      return kTokenCallParen;
    default:
      if (IsDigit(c)) return ScanNumberOrLabel(token, c, false);
      if (IsLetter(c)) {
        int32_t code = ScanIdentifier(token, false, c);
        return code == kTokenRemark ? kScanOn : code;
      }
      return InvalidCharacter(token, c);
  }
}

// What every token leaves for the next: where labels and statements may
// start, and what the previous token was.
void FinishToken(TokenRecord* token, int32_t code, int32_t first) {
  const char* label = code == kTokenLabel ? token->payload.cString : "";
  const bool numericLabel = IsDigit(label[0]) || label[0] == '.';
  Flags.labelAllowed = code == kTokenEndOfLine || numericLabel;
  Flags.afterDot = code == kTokenDot || code == kTokenMethodDot;
  Flags.afterMethodDot = code == kTokenMethodDot;
  Flags.afterBang = code == kTokenDot && first == '!';
  Flags.statementStart = code == kTokenThen || code == kTokenElse || code == kTokenColon ||
                         code == kTokenEndOfLine || code == kTokenLabel;
  Flags.afterCall = code == kTokenCall;
  if (code != kTokenEndOfLine && token->position.length == 0) MarkTokenExtent(token);
  token->code = code;
}

// After EXEC SQL the precompile driver reads the statement's text; without
// one the statement is refused where its text begins.
int32_t CaptureEmbeddedSql(TokenRecord* token) {
  StartTokenAt(token);
  if (const auto capture = ZuGetEngineServices().captureExecSql) return capture();
  ParseContext.sqlCapture = false;
  CompileError(kEmbeddedSqlError, "EXEC SQL is not supported");
  return kTokenScanError;
}

}  // namespace

int32_t ScanToken() {
  TokenRecord* token = CurrentToken();
  if (ParseContext.sqlCapture) return CaptureEmbeddedSql(token);
  int32_t code = kScanOn;
  int32_t first = -1;
  while (code == kScanOn) {
    first = SkipBlanks();
    while (first == '_') {
      SkipLineContinuation();
      first = SkipBlanks();
    }
    StartTokenAt(token);
    code = Dispatch(token, first);
  }
  FinishToken(token, code, first);
  return code;
}

int32_t NextToken() {
  TokenRecord* token = StartToken();
  int32_t code = ScanToken();
  CompleteToken(token);
  return code;
}

bool PeekMemberAccess() {
  int32_t c = PeekNonBlank();
  return c == '.' || c == '!';
}

void SetLabelMode(bool on) { Flags.labelMode = on; }

void ClearScannerAfterDot() { Flags.afterDot = false; }

void ResetScanner() {
  Flags = ScannerFlags{};
  ClassCallObject = nullptr;
  FreeAllTokens();
}

void CloseScanner() {
  CloseSource();
  ReleaseText();
  Flags = ScannerFlags{};
  ClassCallObject = nullptr;
}
