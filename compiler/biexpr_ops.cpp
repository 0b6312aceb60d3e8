#include "compiler/biexpr.h"
#include "compiler/biexpr_internal.h"
#include "compiler/bifold.h"
#include "compiler/binodekinds.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/builtin_slots.h"
#include "values/bicheckedarith.h"
#include "values/bivariant.h"

// Two-operand and one-operand operators: the unification of the operand
// types and the type of the result.

using namespace expr_internal;

namespace {

bool IsComparison(int32_t family) {
  switch (family) {
    case kOpFamilyLess:
    case kOpFamilyLessEqual:
    case kOpFamilyGreater:
    case kOpFamilyGreaterEqual:
    case kOpFamilyEqual:
    case kOpFamilyNotEqual:
      return true;
    default:
      return false;
  }
}

bool IsLogical(int32_t family) {
  return family == kOpFamilyAnd || family == kOpFamilyOr || family == kOpFamilyXor ||
         family == kOpFamilyEqv || family == kOpFamilyImp;
}

bool IsArithmetic(int32_t family) {
  return family == kOpFamilySubtract || family == kOpFamilyMultiply || family == kOpFamilyMod ||
         family == kOpFamilyIntDivide || family == kOpFamilyDivide || family == kOpFamilyPower;
}

bool IsTextType(int32_t type) { return type == kTypeString || type == kTypeCString; }

// Object operands become Variant and _CString operands String; a value
// whose symbol asks for it (flag bit 3) becomes Variant, except a built-in's
// String result compared with or added to a String: the Variant comparison
// would order the same texts, and the Variant sum join them, after a round
// trip through UTF-16 that loses nothing, and the sum would be a Variant,
// whose LenB counts characters, not bytes.
ParseNode* PrepareOperand(ParseNode* operand, bool objectsToVariant, bool textsKept) {
  if (operand->type == kTypeObject && objectsToVariant)
    operand = CoerceNode(kTypeVariant, operand, false);
  if (operand->type == kTypeCString) operand = CoerceNode(kTypeString, operand, false);
  bool keptString = textsKept && operand->kind == kOpCallBuiltIn;
  if (AllowsThroughVariant(operand) && !keptString) operand = CoerceNode(kTypeVariant, operand, false);
  return operand;
}

// A Double compared with a Single is taken at Single precision: a constant
// now, anything else through the rounding routine at run time.
ParseNode* RoundToSinglePrecision(ParseNode* operand) {
  if (IsConstantKind(operand->kind)) {
    operand->value.doubleValue = ZbiBuiltIn_RoundToSingle(operand->value.doubleValue);
    return operand;
  }
  return NewBuiltInCall(static_cast<int32_t>(BuiltInSlot::RoundToSingle), kTypeDouble,
                        &operand->position, {operand});
}

void UnifyNumbers(int32_t family, ParseNode*& left, ParseNode*& right) {
  int32_t a = left->type;
  int32_t b = right->type;
  bool product = family == kOpFamilyMultiply || family == kOpFamilyDivide;
  bool sumOrProduct = product || family == kOpFamilyAdd || family == kOpFamilySubtract;
  auto isPair = [&](int32_t x, int32_t y) { return (a == x && b == y) || (a == y && b == x); };
  if (product && (a == kTypeDouble || b == kTypeDouble)) {
    left = CoerceNode(kTypeDouble, left, false);
    right = CoerceNode(kTypeDouble, right, false);
  } else if (product && isPair(kTypeSingle, kTypeCurrency)) {
    left = CoerceNode(kTypeDouble, left, false);
    right = CoerceNode(kTypeDouble, right, false);
  } else if (sumOrProduct && isPair(kTypeSingle, kTypeLong)) {
    left = CoerceNode(kTypeDouble, left, false);
    right = CoerceNode(kTypeDouble, right, false);
  } else if (IsComparison(family) && isPair(kTypeSingle, kTypeDouble)) {
    if (a == kTypeDouble)
      left = RoundToSinglePrecision(left);
    else
      right = RoundToSinglePrecision(right);
  }
  if (left->type < right->type)
    left = CoerceNode(right->type, left, false);
  else if (right->type < left->type)
    right = CoerceNode(left->type, right, false);
}

// Empty, the numbers, dates, Strings and Booleans have a text; Null raises
// and the other types may.
bool ConvertsToTextSafely(VARTYPE vt) {
  return vt == VT_EMPTY || (vt >= VT_I2 && vt <= VT_BSTR) || vt == VT_BOOL;
}

// The Variant side made ready for a String or numeric other side. Variant
// constants are made text now unless that could raise (Null and the
// non-scalar types stay for run time).
ParseNode* PrepareVariantSide(int32_t family, ParseNode* variant, const ParseNode* other) {
  bool otherIsString = other->type == kTypeString;
  if (otherIsString && IsLogical(family) && IsNullConstant(variant)) {
    ErrorPositionNode = variant;
    RaiseError(kTypeMismatch);
  }
  if (otherIsString && (IsComparison(family) || family == kOpFamilyAdd)) {
    if (variant->kind == kOpConstantVariant && ConvertsToTextSafely(variant->value.variant.vt)) {
      VariantToText(&variant->value.variant, &variant->value.variant);
      return variant;
    }
    ParseNode* text = NewNode(kNodeToTextVariant, nullptr, 1, {variant});
    text->type = kTypeVariant;
    return text;
  }
  if (!otherIsString && IsComparison(family)) {
    ParseNode* number = NewNode(kNodeToNumericVariant, nullptr, 1, {variant});
    number->type = kTypeVariant;
    return number;
  }
  return variant;
}

void UnifyOperands(int32_t family, ParseNode*& left, ParseNode*& right) {
  int32_t a = left->type;
  int32_t b = right->type;
  if (a == b) return;
  auto isScalar = [](int32_t type) { return IsNumericType(type) || type == kTypeString; };
  if (IsNumericType(a) && IsNumericType(b)) {
    UnifyNumbers(family, left, right);
  } else if (a == kTypeVariant && isScalar(b)) {
    left = PrepareVariantSide(family, left, right);
    right = CoerceNode(kTypeVariant, right, false);
  } else if (b == kTypeVariant && isScalar(a)) {
    right = PrepareVariantSide(family, right, left);
    left = CoerceNode(kTypeVariant, left, false);
  } else {
    ErrorAtNode(left, kTypeMismatch);
  }
}

void BothTo(int32_t type, ParseNode*& left, ParseNode*& right) {
  left = CoerceNode(type, left, false);
  right = CoerceNode(type, right, false);
}

// The arithmetic families on a common non-Variant type: the instruction's
// operand type, and the family itself (\ becomes / on Long operands).
int32_t ArithmeticType(int32_t& family, ParseNode*& left, ParseNode*& right) {
  int32_t type = left->type;
  switch (family) {
    case kOpFamilyPower:
      BothTo(kTypeDouble, left, right);
      return kTypeDouble;
    case kOpFamilyIntDivide:
      BothTo(kTypeLong, left, right);
      family = kOpFamilyDivide;
      return kTypeLong;
    case kOpFamilyDivide:
      if (type == kTypeInteger) type = kTypeSingle;
      if (type == kTypeLong || type == kTypeCurrency) type = kTypeDouble;
      BothTo(type, left, right);
      return type;
    case kOpFamilyMod:
      if (type == kTypeSingle || type == kTypeDouble || type == kTypeCurrency) type = kTypeLong;
      BothTo(type, left, right);
      return type;
    default:
      return type;
  }
}

ParseNode* NewOperatorNode(int32_t family, int32_t type, ParseNode* left, ParseNode* right) {
  ParseNode* node = NewNode(family, nullptr, 2, {left, right});
  node->type = type;
  CheckExpressionDepth(node);
  return node;
}

ParseNode* ConcatOperand(ParseNode* operand) {
  if (IsNumericType(operand->type) || operand->type == kTypeString)
    return CoerceNode(kTypeVariant, operand, false);
  if (operand->type != kTypeVariant) ErrorAtNode(operand, kConcatOperands);
  return operand;
}

// Whether the instruction set has the family's member for the type.
bool HasInstruction(int32_t family, int32_t type) {
  const OpcodeInfo* info = OpcodeLookup(static_cast<uint32_t>(family + type));
  return info != nullptr && info->opcode == family + type;
}

}  // namespace

bool expr_internal::IsTwoOperandOperator(int32_t kind) {
  return kind == kOpFamilyConcat || kind == kOpFamilyAdd || kind == kOpIs || IsArithmetic(kind) ||
         IsLogical(kind) || IsComparison(kind);
}

ParseNode* BuildBinaryOperator(ParseNode* left, int32_t family, ParseNode* right) {
  bool objectsToVariant = family != kOpIs;
  bool textsKept = (IsComparison(family) || family == kOpFamilyAdd) && IsTextType(left->type) &&
                   IsTextType(right->type);
  left = PrepareOperand(left, objectsToVariant, textsKept);
  right = PrepareOperand(right, objectsToVariant, textsKept);
  // & joins Variants: numbers and Strings become Variants, and any other
  // operand is refused.
  if (family == kOpFamilyConcat) {
    left = ConcatOperand(left);
    right = ConcatOperand(right);
    return NewOperatorNode(family, kTypeVariant, left, right);
  }
  UnifyOperands(family, left, right);
  int32_t type = left->type;
  if (family == kOpIs) return NewOperatorNode(family, kTypeInteger, left, right);
  if (IsArithmetic(family)) {
    if (type != kTypeVariant && !IsNumericType(type)) ErrorAtNode(left, kArithmeticOperands);
    if (type == kTypeVariant) return NewOperatorNode(family, type, left, right);
    bool backToSingle = family == kOpFamilyPower && (type == kTypeSingle || type == kTypeInt32);
    int32_t operandType = ArithmeticType(family, left, right);
    ParseNode* node = NewOperatorNode(family, operandType, left, right);
    return backToSingle ? CoerceNode(kTypeSingle, node, false) : node;
  }
  if (family == kOpFamilyAdd) {
    if (type != kTypeVariant && type != kTypeString && !IsNumericType(type))
      ErrorAtNode(left, kAddOperands);
    return NewOperatorNode(family, type, left, right);
  }
  if (IsLogical(family)) {
    if (type != kTypeVariant && !IsNumericType(type)) ErrorAtNode(left, kBitwiseOperands);
    if (IsNumericType(type) && type != kTypeInteger && type != kTypeInt32 && type != kTypeLong) {
      BothTo(kTypeLong, left, right);
      type = kTypeLong;
    }
    return NewOperatorNode(family, type, left, right);
  }
  if (IsComparison(family)) {
    // Only the types the instruction set compares (never an address or the
    // internal 32-bit integer, which have no comparison instruction).
    if (!HasInstruction(family, type)) ErrorAtNode(left, kUnableToCompare);
    int32_t result = type == kTypeVariant ? kTypeVariant : kTypeInteger;
    return NewOperatorNode(family, result, left, right);
  }
  Fault(__LINE__);
}
