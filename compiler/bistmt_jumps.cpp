/*
 * Turns parsed operands into the nodes of control statements. The builders type their nodes
 * kTypeNone and only return them; appending them to the statement list is left to the caller. Jump
 * targets hang on attachedList, while coerced values such as a selector or an exit value are
 * children. On Error and Resume get a label target from NewLabelJump, which numbers the label at
 * once, so its definition may come later in the procedure.
 */
#include <strings.h>
#include <string_view>

#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/zwbi_options.h"

// On ... GoTo/GoSub, Return, the error handling statements, End and Stop.

using namespace stmt_internal;

namespace {

// The operands of On Error and Resume that are not labels.
constexpr int16_t kResumeNext = -2;
constexpr int16_t kNoTarget = -1;

// A token without text reads as "", because neither string_view nor strcasecmp may be given null.
const char* LabelText(const TokenRecord* label) {
  return label->payload.cString ? label->payload.cString : "";
}

ParseNode* WithTarget(int32_t kind, ParseNode* target) {
  ParseNode* node = NewNode(kind, &target->position, 0);
  node->type = kTypeNone;
  node->attachedList = target;
  return node;
}

}  // namespace

ParseNode* BuildOnGoTo(ParseNode* selector, TokenRecord* keyword, ParseNode* targets) {
  ParseNode* index = CoerceNumeric(kTypeInteger, selector);
  const int32_t kind = keyword->code == kTokenGoSub ? kOpOnGoSub : kOpOnGoTo;
  ParseNode* node = NewNode(kind, &keyword->position, 1, {index});
  node->type = kTypeNone;
  node->attachedList = targets;
  return node;
}

ParseNode* NewReturnNode() {
  ParseNode* node = NewNode(kOpGoSubReturn, nullptr, 0);
  node->type = kTypeNone;
  return node;
}

// A missing label gives -2 and the text "0" gives -1. The label is also passed as the keyword,
// which makes NewLabelJump answer a reserved name with kZeroOrLabelExpected.
ParseNode* BuildOnError(TokenRecord* label) {
  ParseNode* target;
  if (!label)
    target = NewIntegerConstant(kResumeNext, nullptr);
  else if (std::string_view(LabelText(label)) == "0")
    target = NewIntegerConstant(kNoTarget, &label->position);
  else
    target = NewLabelJump(label, label);
  return WithTarget(kOpOnError, target);
}

// A missing label gives -1, unlike in BuildOnError, where it gives -2. "next" in any letter case
// is tested first, so it can't name a label here.
ParseNode* BuildResume(TokenRecord* label) {
  ParseNode* target;
  if (label && strcasecmp(LabelText(label), "next") == 0)
    target = NewIntegerConstant(kResumeNext, &label->position);
  else if (!label || std::string_view(LabelText(label)) == "0")
    target = NewIntegerConstant(kNoTarget, label ? &label->position : nullptr);
  else
    target = NewLabelJump(label, label);
  return WithTarget(kOpResume, target);
}

ParseNode* BuildErrorStatement(ParseNode* number) {
  ParseNode* node = NewNode(kOpError, nullptr, 1, {CoerceNumeric(kTypeInteger, number)});
  node->type = kTypeNone;
  return node;
}

// Without an exit value the child is the constant 0, so kOpEnd has one child either way.
ParseNode* BuildEndStatement(TokenRecord* keyword, ParseNode* exitValue) {
  if (exitValue && GetOptionCompatibility()) ErrorAtNode(exitValue, kEndValueInStrictMode);
  ParseNode* value = exitValue ? CoerceNode(kTypeInteger, exitValue, false)
                               : NewIntegerConstant(0, &keyword->position);
  ParseNode* node = NewNode(kOpEnd, &keyword->position, 1, {value});
  node->type = kTypeNone;
  return node;
}

ParseNode* NewStopNode(TokenRecord* keyword) {
  ParseNode* node = NewNode(kOpStop, &keyword->position, 0);
  node->type = kTypeNone;
  return node;
}
