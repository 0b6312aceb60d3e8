#include "compiler/biexpr.h"
#include "compiler/biexpr_internal.h"
#include "compiler/bifold.h"
#include "compiler/binodekinds.h"

// One-operand operators and the intrinsic built-ins compiled as
// instructions of their own: the operand types each accepts and the type
// of its result. The character forms are always chosen: the instructions
// count characters of the code page at run time, and nothing here depends
// on the code page.

using namespace expr_internal;

namespace {

bool IsSignedNumber(int32_t type) {
  return type == kTypeVariant || type == kTypeInteger || type == kTypeLong || type == kTypeSingle ||
         type == kTypeDouble || type == kTypeCurrency;
}

bool IsFloatingOrCurrency(int32_t type) {
  return type == kTypeSingle || type == kTypeDouble || type == kTypeCurrency;
}

[[noreturn]] void Refuse(ParseNode* operand) { ErrorAtNode(operand, kTypeMismatch); }

ParseNode* Finish(int32_t kind, int32_t type, ParseNode* operand) {
  ParseNode* node = NewNode(kind, nullptr, 1, {operand});
  node->type = type;
  CheckExpressionDepth(node);
  return FoldUnary(node);
}

ParseNode* BuildVarType(ParseNode* operand) {
  if (operand->type == kTypeObject) {
    ParseNode* wrapped = NewNode(kOpWrapObject, nullptr, 1, {operand});
    wrapped->type = kTypeVariant;
    operand = wrapped;
  }
  if (operand->type != kTypeVariant) Refuse(operand);
  operand->flags |= kNodeVariantAsObject;
  return Finish(kNodeVarType, kTypeInteger, operand);
}

ParseNode* BuildChr(int32_t family, ParseNode* operand) {
  if (operand->type != kTypeVariant && !IsNumericType(operand->type)) Refuse(operand);
  ParseNode* text = Finish(kNodeChr, kTypeString, CoerceNode(kTypeInteger, operand, false));
  return family == kIntrinsicChr ? CoerceNode(kTypeVariant, text, false) : text;
}

}  // namespace

ParseNode* BuildUnaryOperator(int32_t family, ParseNode* operand) {
  // Len and LenB measure a String as it is: through a Variant, LenB would
  // count characters.
  const bool measured = family == kIntrinsicLen || family == kIntrinsicLenB;
  if (AllowsThroughVariant(operand) && !(measured && operand->type == kTypeString))
    operand = CoerceNode(kTypeVariant, operand, false);
  if (operand->type == kTypeCString) operand = CoerceNode(kTypeString, operand, false);
  int32_t type = operand->type;
  switch (family) {
    case kOpFamilyNegate:
    case kOpFamilyAbs:
      if (!IsSignedNumber(type)) Refuse(operand);
      return Finish(family, type, operand);
    case kOpFamilySgn:
      if (!IsSignedNumber(type)) Refuse(operand);
      return Finish(family, type == kTypeVariant ? kTypeVariant : kTypeInteger, operand);
    case kOpFamilyNot:
      if (IsFloatingOrCurrency(type)) {
        operand = CoerceNode(kTypeLong, operand, false);
        type = kTypeLong;
      }
      if (type != kTypeVariant && type != kTypeInteger && type != kTypeLong) Refuse(operand);
      return Finish(family, type, operand);
    case kOpFamilyFix:
    case kOpFamilyInt:
      // An Integer or Long is its own whole part.
      if (type == kTypeInteger || type == kTypeLong) return operand;
      if (type != kTypeVariant && !IsFloatingOrCurrency(type)) Refuse(operand);
      return Finish(family, type, operand);
    case kIntrinsicVarType:
      return BuildVarType(operand);
    case kIntrinsicCVDate:
      if (type < kTypeVariant || type > kTypeCString || type == kTypeAddress) Refuse(operand);
      return Finish(kNodeCVDate, kTypeVariant, CoerceNode(kTypeVariant, operand, false));
    case kIntrinsicAsc:
      if (type == kTypeVariant) operand = CoerceNode(kTypeString, operand, false);
      if (operand->type != kTypeString) Refuse(operand);
      return Finish(kNodeAsc, kTypeInteger, operand);
    case kIntrinsicChr:
    case kIntrinsicChrString:
      return BuildChr(family, operand);
    case kIntrinsicLen:
    case kIntrinsicLenB:
      // Sizes of numbers and records are constants the binder makes; the
      // instruction measures Strings and Variants.
      if (type == kTypeVariant) return Finish(family, kTypeVariant, operand);
      if (type != kTypeString) Refuse(operand);
      return Finish(family, kTypeLong, operand);
    default:
      Fault(__LINE__);
  }
}
