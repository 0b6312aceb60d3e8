#include <strings.h>

#include <string>
#include <vector>

#include "compiler/bigen.h"
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zustrutil.h"
#include "symbols/bilabel.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"

// Labels of the source and the jumps to them. A source label gets its
// label number when it is first defined or jumped to in the procedure
// being compiled; the numbered labels are that procedure's fix-ups until
// they are defined.

using namespace stmt_internal;

namespace {

// A numeric label of this value or more carries no line number.
constexpr int64_t kLineNumberLimit = 65530;

std::vector<LabelRecord*>& NumberedLabels() { return Statements().numberedLabels; }

bool NumberedHere(const LabelRecord* label) { return Statements().numbered.count(label) != 0; }

// Gives the label this procedure's next number unless it has one already.
void NumberLabel(LabelRecord* label) {
  if (NumberedHere(label)) return;
  label->codePosition = NewLabelNumber();
  label->savedByte = 0;
  NumberedLabels().push_back(label);
  Statements().numbered.insert(label);
}

// The value of the leading decimal digits of a numeric label name, 0 when
// it reaches the limit.
int32_t LineNumberOf(const char* name) {
  int64_t value = 0;
  for (; *name >= '0' && *name <= '9'; ++name) {
    value = value * 10 + (*name - '0');
    if (value >= kLineNumberLimit) return 0;
  }
  return static_cast<int32_t>(value);
}

const char* LabelName(const TokenRecord* token) {
  return token->payload.cString ? token->payload.cString : "";
}

// -176 at the token, naming the label and the procedure that holds it.
[[noreturn]] void DuplicateLabel(TokenRecord* token, const LabelRecord* label) {
  ErrorAtToken(token, kDuplicateLabel, LabelName(token), label->scope ? label->scope->name : "");
}

// The label of the name in the current module, made when absent; one that
// another procedure owns is -176.
LabelRecord* FindProcedureLabel(TokenRecord* token) {
  const char* name = LabelName(token);
  LabelRecord* label = FindOrAddLabel(const_cast<char*>(name), false, nullptr);
  if (!label) label = FindOrAddLabel(ZuStrDup(name), true, nullptr);
  if (!label) ErrorAtToken(token, kCodeOutsideProcedure);
  if (label->scope != SymbolScopeState().currentScope) DuplicateLabel(token, label);
  return label;
}

ParseNode* JumpToLabel(TokenRecord* keyword, TokenRecord* labelToken) {
  LabelRecord* label = FindProcedureLabel(labelToken);
  NumberLabel(label);
  const int32_t kind = keyword && keyword->code == kTokenGoTo ? kOpJump : kOpGoSub;
  return NewJump(kind, label->codePosition, &labelToken->position);
}

bool IsReservedName(const char* name) {
  const BiSymbol* symbol = LookupName(name, nullptr, 0, false, nullptr);
  if (!symbol) return false;
  const SymbolOrigin origin = GetSymbolOrigin(symbol->flags);
  return origin == kOriginPredefined || origin == kOriginExtension;
}

}  // namespace

namespace stmt_internal {

int32_t NewLabelNumber() { return ++Statements().labelCounter; }

int32_t LabelNumberOf(const ParseNode* label) { return label->value.longValue; }

ParseNode* NewJump(int32_t kind, int32_t label, const BiSourcePosition* position) {
  ParseNode* jump = NewNode(kind, position, 0);
  jump->value.longValue = label;
  return jump;
}

LabelRecord* FirstUndefinedLabel() {
  for (LabelRecord* label : NumberedLabels())
    if (!label->savedByte) return label;
  return nullptr;
}

}  // namespace stmt_internal

ParseNode* DefineLabel(TokenRecord* labelToken) {
  const BiSymbol* scope = SymbolScopeState().currentScope;
  if (!scope || scope->kind != kSymbolProcedure) ErrorAtToken(labelToken, kCodeOutsideProcedure);
  LabelRecord* label = FindProcedureLabel(labelToken);
  if (NumberedHere(label) && label->savedByte) DuplicateLabel(labelToken, label);
  const bool numberedNow = !NumberedHere(label);
  NumberLabel(label);
  label->savedByte = 1;
  ParseNode* node = NewJump(kNodeLabel, label->codePosition, &labelToken->position);
  const char* name = LabelName(labelToken);
  if (numberedNow && *name >= '0' && *name <= '9')
    SetNodeSecondWord(node, LineNumberOf(name));
  return node;
}

ParseNode* NewLabelJump(TokenRecord* keyword, TokenRecord* labelToken) {
  if (IsReservedName(LabelName(labelToken)))
    ErrorAtToken(labelToken, keyword == labelToken ? kZeroOrLabelExpected : kLabelExpected);
  return JumpToLabel(keyword, labelToken);
}

ParseNode* NewLineNumberJump(TokenRecord* number) {
  int64_t value;
  if (number->valueType == kTypeInteger)
    value = number->payload.integer;
  else if (number->valueType == kTypeLong)
    value = number->payload.longValue;
  else
    ErrorAtToken(number, kLineNumberExpected);
  if (value < 0) ErrorAtToken(number, kLineNumberExpected);
  const std::string name = std::to_string(value);
  number->payload = {};
  number->payload.cString = ZuStrDup(name.c_str());
  number->code = kTokenLabel;
  number->valueType = 0;
  TokenRecord goTo{};
  goTo.code = kTokenGoTo;
  return JumpToLabel(&goTo, number);
}
