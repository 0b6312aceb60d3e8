#include <cstring>

#include "compiler/bicompiler.h"
#include "compiler/biscan.h"
#include "compiler/biscan_internal.h"
#include "compiler/bisource.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bisym.h"
#include "symbols/bisym_scope.h"

namespace scan_internal {

namespace {

// Scope masks under which a keyword is allowed at every level.
constexpr int32_t kEveryLevelMask = 7;

void StartDeclaration() {
  ParseContext.constantName = true;
  ParseContext.declaring = true;
}

// After a Then or Else that no If on its line opened: a ":" is inserted
// when a statement follows on the line, so the rest is a statement of its
// own.
void SeparateRestOfLine() {
  int32_t c = SkipBlanks();
  UngetChar(c);
  if (c >= 0 && c != '\n' && c != '\r' && c != '\'') UngetChar(':');
}

// After On: "On Event" is one token, and "On Local Error" reads as
// "On Error".
int32_t ScanAfterOn() {
  WordAhead next(SkipBlanksAndContinuations());
  if (next.Is("event")) {
    next.Take();
    return kTokenOnEvent;
  }
  if (next.Is("local"))
    next.Take();
  else
    next.PushBack();
  return kTokenOn;
}

int32_t ScanAfterLine() {
  WordAhead next(SkipBlanksAndContinuations());
  if (next.Is("input")) {
    next.Take();
    return kTokenLineInput;
  }
  next.PushBack();
  return kTokenLine;
}

// "Print #" writes to a file unless the "#" opens a date literal.
int32_t ScanAfterPrint() {
  ScannerShared.printStatement = true;
  int32_t c = SkipBlanks();
  if (c == '#') return IsDateLiteralAhead() ? kTokenPrint : kTokenPrintFile;
  UngetChar(c);
  return kTokenPrint;
}

// Assert is a built-in statement; after Call its "(" opens its arguments,
// otherwise a "(" belongs to its first condition. The text of the
// statement is echoed for the assertion's message.
int32_t ScanAssert(TokenRecord* token) {
  token->payload.longValue = kTokenAssert;
  const bool callForm = PeekNonBlank() == '(' && Flags.afterCall;
  if (callForm) MarkParen(true);
  StartStatementEcho(callForm);
  return kTokenBuiltInStatement;
}

// Static before Sub, Function or Property modifies the procedure (all its
// locals are static) and stands wherever the procedure head may.
bool ProcedureHeadFollows() {
  WordAhead next(SkipBlanksAndContinuations());
  const bool head = next.Is("sub") || next.Is("function") || next.Is("property");
  next.PushBack();
  return head;
}

// The suffix must be the keyword's own, and the keyword must be allowed at
// the current declaration level.
int32_t CheckKeyword(TokenRecord* token, const BiSymbol* keyword, int32_t code) {
  if (token->declaredType != keyword->suffixType) return RefuseToken(token, kDefinitionDuplicate);
  int32_t mask = keyword->value;
  if (mask != 0 && mask != kEveryLevelMask && !(mask & SymbolScopeState().declarationLevel))
    return RefuseToken(token, kNotAllowedAtScope);
  return code;
}

}  // namespace

int32_t ScanKeyword(TokenRecord* token, BiSymbol* keyword) {
  const int32_t code = static_cast<int32_t>(keyword->kindWords.keyword.tokenNumber);
  token->symbol = keyword;
  switch (code) {
    case kTokenRemark:
      UngetChar('\'');  // the rest of the line is a comment
      ForgetEchoed(static_cast<uint32_t>(std::strlen(keyword->name)) - 1);  // the rest of the word
      return kTokenRemark;
    case kTokenDim: StartDeclaration(); return code;
    case kTokenGlobal:
      ParseContext.constantName = true;
      if (PeekNonBlank() == '.')
        Flags.globalQualifier = true;
      else
        ParseContext.declaring = true;
      return code;
    case kTokenIf: Flags.ifLine = true; return code;
    case kTokenThen:
    case kTokenElse:
      if (!Flags.ifLine) SeparateRestOfLine();
      return code;
    case kTokenOn: ParseContext.labelContext = Flags.statementStart; return ScanAfterOn();
    case kTokenLine: return ScanAfterLine();
    case kTokenPrint: return ScanAfterPrint();
    case kTokenAssert: return ScanAssert(token);
    case kTokenStatic:
    case kTokenPrivate:
    case kTokenPublic:
      StartDeclaration();
      if (code == kTokenStatic && token->declaredType == 0 && ProcedureHeadFollows()) return code;
      return CheckKeyword(token, keyword, code);
    default: return CheckKeyword(token, keyword, code);
  }
}

}  // namespace scan_internal
