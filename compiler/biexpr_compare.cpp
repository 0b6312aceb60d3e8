/*
 * Builds the nodes for Like, Is, TypeOf ... Is and Select Case tests. Each builder first brings
 * its operands to a form the operation accepts, reporting an error at the offending node or token,
 * and then creates an operator node or a built-in call. Is and TypeOf work on object references,
 * so Variants are unwrapped to the object they hold; Case tests work on values brought to one
 * common type. Built-in calls take their arguments last first.
 */
#include "compiler/biexpr.h"
#include "compiler/biexpr_internal.h"
#include "compiler/bifold.h"
#include "compiler/binodekinds.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/biclass.h"
#include "symbols/builtin_slots.h"

// Like, Is, TypeOf ... Is and the comparisons of Select Case items.

using namespace expr_internal;

namespace {

// The opcode is the family plus the type code. A lookup that finds nothing, or an entry with
// another opcode, means the type has no such comparison.
bool HasComparison(int32_t family, int32_t type) {
  const OpcodeInfo* info = OpcodeLookup(static_cast<uint32_t>(family + type));
  return info != nullptr && info->opcode == family + type;
}

// A Variant read for the object it holds.
ParseNode* UnwrapVariantObject(ParseNode* operand) {
  operand->flags |= kNodeVariantAsObject;
  ParseNode* unwrapped = NewNode(kOpUnwrapObject, nullptr, 1, {operand});
  unwrapped->type = kTypeObject;
  return unwrapped;
}

bool IsDefaultMemberCall(const ParseNode* node) { return node->flags & kNodeDefaultMemberCall; }

// An operand of Is: an object reference.
ParseNode* IsOperand(ParseNode* operand) {
  // An object that was only wrapped as a Variant is taken back out, keeping its parentheses flag.
  // The child count is cleared so that freeing the wrapper leaves the object alone.
  if (operand->kind == kNodeConversion && operand->type == kTypeVariant &&
      operand->children[0]->type == kTypeObject) {
    ParseNode* object = operand->children[0];
    object->flags |= operand->flags & kNodeParenthesised;
    operand->childCount = 0;
    FreeNode(operand, false);
    operand = object;
  }
  if (operand->type == kTypeVariant) operand = UnwrapVariantObject(operand);
  // Default member calls are reduced even if they already give an object, until a plain object
  // reference remains; anything else is an error.
  while (operand->type != kTypeObject || IsDefaultMemberCall(operand)) {
    if (!IsDefaultMemberCall(operand)) ErrorAtNode(operand, kInvalidObjectReference);
    operand = ReduceToObject(operand, nullptr);
  }
  return operand;
}

ParseNode* CaseOperand(ParseNode* node) {
  if (AllowsThroughVariant(node)) node = CoerceNode(kTypeVariant, node, false);
  if (node->type == kTypeCString) node = CoerceNode(kTypeString, node, false);
  return node;
}

// The rule is not symmetric in form, but a String and a number never agree directly: one side has
// to be a Variant.
bool CaseTypesAgree(int32_t operand, int32_t item) {
  return (IsNumericType(operand) && IsNumericType(item)) ||
         (item == kTypeVariant && IsNumericType(operand)) ||
         (operand == kTypeVariant && (IsNumericType(item) || item == kTypeString)) ||
         (operand == kTypeString && item == kTypeVariant);
}

}  // namespace

ParseNode* BuildLike(ParseNode* left, ParseNode* right) {
  left = CoerceNode(kTypeVariant, left, false);
  right = CoerceNode(kTypeVariant, right, false);
  ParseNode* call = NewBuiltInCall(static_cast<int32_t>(BuiltInSlot::Like), kTypeVariant,
                                   &left->position, {right, left});
  CheckExpressionDepth(call);
  return call;
}

ParseNode* BuildIs(ParseNode* left, ParseNode* right) {
  left = IsOperand(left);
  right = IsOperand(right);
  // An object of a derived class is compared through its base part.
  left = ConvertToBaseClass(left, ClassOfValue(ValueSymbolOf(right)), &left->position);
  // Done in both directions, because either side may be the derived one.
  right = ConvertToBaseClass(right, ClassOfValue(ValueSymbolOf(left)), &right->position);
  ParseNode* node = NewNode(kOpIs, nullptr, 2, {left, right});
  node->type = kTypeInteger;
  CheckExpressionDepth(node);
  return node;
}

ParseNode* BuildTypeOfIs(ParseNode* object, TokenRecord* typeName) {
  if (IsDefaultMemberCall(object) && object->childCount == 1)
    object = ReduceToObject(object, nullptr);
  const BiSymbol* callee = object->symbol;
  // A callee known by name only has no type yet, so its result is taken to be an object here.
  if (object->kind == kOpGeneralCall && callee && (callee->flags & kFlagDeclaredOnly) &&
      callee->typeCode == 0)
    object->type = kTypeObject;
  bool objectOrVariant = object->type == kTypeObject || object->type == kTypeVariant;
  if (!objectOrVariant || !object->symbol) ErrorAtNode(object, kInvalidObjectReference);
  const BiSymbol* type = typeName->symbol;
  if (!type || type->kind != kSymbolType || type->typeCode != kTypeObject)
    ErrorAtToken(typeName, kInvalidObjectType);
  // Comes after the symbol test above, because the wrapper node is given no symbol.
  if (object->type == kTypeVariant) object = UnwrapVariantObject(object);
  ParseNode* name = NewStringConstant(type->name);
  name->position = typeName->position;
  return NewBuiltInCall(static_cast<int32_t>(BuiltInSlot::TypeOfIs), kTypeInteger,
                        &object->position, {name, object});
}

ParseNode* BuildCaseComparison(ParseNode* operand, int32_t family, ParseNode* item) {
  operand = CaseOperand(operand);
  item = CaseOperand(item);
  if (operand->type != item->type) {
    if (!CaseTypesAgree(operand->type, item->type)) ErrorAtNode(item, kTypeMismatch);
    // The item takes the operand's type, never the reverse, so the operand's type alone selects
    // the comparison.
    item = CoerceNode(operand->type, item, false);
  }
  if (!HasComparison(family, operand->type)) ErrorAtNode(operand, kUnableToCompare);
  // A Single item of 0.1 widened to Double is about 0.10000000149 and would not equal a Double
  // operand of 0.1, so the operand goes through RoundToSingle first. An operand that is itself a
  // conversion is left as it is.
  bool singleItem = item->kind == kNodeConversion && item->type == kTypeDouble &&
                    item->children[0]->type == kTypeSingle;
  if (singleItem && operand->kind != kNodeConversion)
    operand = NewBuiltInCall(static_cast<int32_t>(BuiltInSlot::RoundToSingle), kTypeDouble,
                             &operand->position, {operand});
  ParseNode* node = NewNode(family, nullptr, 2, {operand, item});
  node->type = operand->type == kTypeVariant ? kTypeVariant : kTypeInteger;
  CheckExpressionDepth(node);
  return FoldBinary(node);
}

// Only a Variant can hold Null, so items of other types pass through without the check node.
ParseNode* WrapVariantCaseOperand(ParseNode* item) {
  if (item->type != kTypeVariant) return item;
  ParseNode* check = NewNode(kNodeCheckNull, nullptr, 1, {item});
  check->type = kTypeVariant;
  return check;
}
