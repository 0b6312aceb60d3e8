#include <functional>

#include "compiler/biexpr.h"
#include "compiler/biexpr_internal.h"
#include "compiler/bifold.h"
#include "compiler/binodekinds.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/biclass.h"

// Conversions: the conversion node, the typing of assigned values, the
// widening of arithmetic to a destination's precision and the
// compatibility of user Types.

using namespace expr_internal;

namespace {

// The number format of a conversion to String: decimal.
constexpr int32_t kDecimalFormat = 10;

bool IsConversion(const ParseNode* node) { return node->kind == kNodeConversion; }
bool IsExplicit(const ParseNode* node) { return node->flags & kNodeExplicitConversion; }

bool WidensToDestination(int32_t wanted) { return wanted == kTypeDouble || wanted == kTypeVariant; }

bool IsArithmetic(int32_t kind) {
  return kind == kOpFamilyAdd || kind == kOpFamilySubtract || kind == kOpFamilyMultiply ||
         kind == kOpFamilyDivide;
}

bool IsConversionOf(const ParseNode* node, int32_t to, int32_t from) {
  return node && IsConversion(node) && node->type == to && node->childCount == 1 &&
         node->children[0]->type == from;
}

// Takes the only child of a node whose shell is freed.
ParseNode* TakeOnlyChild(ParseNode* node) {
  ParseNode* child = node->children[0];
  node->children[0] = nullptr;
  node->childCount = 0;
  FreeNode(node, false);
  return child;
}

// Steps 3 and 4 of the propagation: a Double made of a Single made of a
// Double is that Double; Currency made of a Double quotient of two
// Currency values is the Currency quotient.
ParseNode* CollapseConversions(ParseNode* node) {
  ParseNode* child = node->children[0];
  if (node->type == kTypeDouble && IsConversionOf(child, kTypeSingle, kTypeDouble) &&
      !IsExplicit(child)) {
    FreeNode(node, false);
    return TakeOnlyChild(child);
  }
  if (node->type == kTypeCurrency && child->kind == kOpFamilyDivide && child->type == kTypeDouble &&
      IsConversionOf(child->children[0], kTypeDouble, kTypeCurrency) &&
      IsConversionOf(child->children[1], kTypeDouble, kTypeCurrency)) {
    child->children[0] = TakeOnlyChild(child->children[0]);
    child->children[1] = TakeOnlyChild(child->children[1]);
    child->type = kTypeCurrency;
    FreeNode(node, false);
    return child;
  }
  return node;
}

ParseNode* PropagateOneChild(int32_t wanted, ParseNode* node) {
  if (IsConversion(node)) {
    ParseNode* collapsed = CollapseConversions(node);
    if (collapsed != node) return PropagateNumericType(wanted, collapsed);
  }
  ParseNode* child = node->children[0];
  if (IsConversion(node) && !IsExplicit(node) && WidensToDestination(wanted) &&
      IsNumericType(child->type)) {
    node->type = wanted;
    node->children[0] = PropagateNumericType(wanted, child);
  } else {
    node->children[0] = PropagateNumericType(child->type, child);
  }
  child = node->children[0];
  if (IsConversion(node) && node->type == child->type) {
    child->flags |= node->flags & kNodeExplicitConversion;
    return TakeOnlyChild(node);
  }
  return FoldUnary(node);
}

bool IsFixedStringSymbol(const BiSymbol* symbol) {
  return symbol && symbol->typeCode == kTypeString && (symbol->flags & kFlagFixedString);
}

bool ElementsCompatible(const BiSymbol* a, const BiSymbol* b);

// Two members of user Types, compared for a structural match.
bool MembersCompatible(const BiSymbol* a, const BiSymbol* b) {
  if (a->typeCode != b->typeCode) return false;
  if (IsFixedStringSymbol(a) != IsFixedStringSymbol(b)) return false;
  if (IsFixedStringSymbol(a)) return a->size == b->size;
  switch (a->typeCode) {
    case kTypeUserType:
      return UserTypesCompatible(a->typeSymbol, b->typeSymbol, true);
    case kTypeObject:
      return IsClassCompatible(ClassOfValue(a), ClassOfValue(b));
    case kTypeArray:
      return ElementsCompatible(a, b);
    default:
      return true;
  }
}

bool ElementsCompatible(const BiSymbol* a, const BiSymbol* b) {
  const BiSymbol* elementA = a->typeSymbol;
  const BiSymbol* elementB = b->typeSymbol;
  if (!elementA || !elementB || elementA->typeCode != elementB->typeCode) return false;
  bool fixedA = !(a->flags & kFlagDynamicArray);
  bool fixedB = !(b->flags & kFlagDynamicArray);
  if (fixedA != fixedB) return false;
  if (fixedA && (elementA->size != elementB->size || a->size != b->size)) return false;
  if (elementA->typeCode == kTypeUserType)
    return UserTypesCompatible(const_cast<BiSymbol*>(elementA), const_cast<BiSymbol*>(elementB),
                               true);
  if (elementA->typeCode == kTypeObject) return IsClassCompatible(ClassOfValue(a), ClassOfValue(b));
  return true;
}

// A join of Strings made Variants only for &: each operand is a String
// made Variant implicitly, or such a join itself.
bool JoinsStrings(const ParseNode* node) {
  if (IsConversionOf(node, kTypeVariant, kTypeString)) return !IsExplicit(node);
  return node->kind == kOpFamilyConcat && node->type == kTypeVariant && node->childCount == 2 &&
         JoinsStrings(node->children[0]) && JoinsStrings(node->children[1]);
}

// Such a join wanted as a String joins the texts directly: a String can
// be neither Null nor a number, so the Variant road gives the same text.
ParseNode* AsStringJoin(ParseNode* node) {
  if (IsConversion(node)) return TakeOnlyChild(node);
  node->children[0] = AsStringJoin(node->children[0]);
  node->children[1] = AsStringJoin(node->children[1]);
  node->type = kTypeString;
  return node;
}

}  // namespace

ParseNode* CoerceNode(int32_t type, ParseNode* node, bool isExplicit) {
  if (node->type == type) return node;
  if (type == kTypeString && node->kind == kOpFamilyConcat && JoinsStrings(node))
    return AsStringJoin(node);
  bool refused = type == kTypeUserType || type == kTypeObject || node->type == kTypeUserType ||
                 node->type == kTypeArray ||
                 (node->type == kTypeObject && type != kTypeAddress && type != kTypeVariant);
  if (refused) ErrorAtNode(node, kTypeMismatch);
  ParseNode* conversion = NewNode(kNodeConversion, nullptr, 1, {node});
  conversion->type = type;
  // An address conversion's value word is the offset added to it.
  conversion->value.longValue = type == kTypeAddress ? 0 : kDecimalFormat;
  if (isExplicit) conversion->flags |= kNodeExplicitConversion;
  // Currency to Double stays for run time, where the quotient rule of
  // PropagateNumericType can still take it back.
  if (type == kTypeDouble && node->type == kTypeCurrency) return conversion;
  return FoldUnary(conversion);
}

ParseNode* CoerceNumeric(int32_t type, ParseNode* node) {
  if (node->type != kTypeVariant && !IsNumericType(node->type)) ErrorAtNode(node, kNumericExpected);
  return CoerceNode(type, node, false);
}

ParseNode* PropagateNumericType(int32_t wanted, ParseNode* node) {
  if (!node || IsCallKind(node->kind)) return node;
  if (node->childCount == 2) {
    if (IsArithmetic(node->kind) && !IsExplicit(node) &&
        (node->type == kTypeSingle || node->type == kTypeDouble) && WidensToDestination(wanted)) {
      node->children[0] = CoerceNode(wanted, node->children[0], false);
      node->children[1] = CoerceNode(wanted, node->children[1], false);
      node->type = wanted;
    }
    // An operator's operands take its type and it is folded; the two
    // children of any other node (the subscripts of a two-dimensional
    // element, an address and a subscript) keep their own types.
    bool operatorNode = IsTwoOperandOperator(node->kind);
    for (ParseNode*& child : {std::ref(node->children[0]), std::ref(node->children[1])})
      child = PropagateNumericType(operatorNode ? node->type : child->type, child);
    return operatorNode ? FoldBinary(node) : node;
  }
  if (node->childCount != 1 || !node->children[0]) return node;
  return PropagateOneChild(wanted, node);
}

ParseNode* CoerceForAssignment(int32_t targetType, bool throughVariant, ParseNode* value) {
  if (value->type == kTypeCString && targetType != kTypeCString)
    value = CoerceNode(kTypeString, value, false);
  int32_t source = value->type;
  if (source == targetType) {
    if (source == kTypeArray) ErrorAtNode(value, kTypeMismatch);
  } else {
    bool direct =
        (IsNumericType(source) && IsNumericType(targetType)) ||
        (source == kTypeString && targetType == kTypeCString) ||
        ((IsNumericType(source) || source == kTypeString) && targetType == kTypeVariant) ||
        (source == kTypeVariant && (IsNumericType(targetType) || IsStringType(targetType)));
    bool stringAndNumber = (IsNumericType(source) && IsStringType(targetType)) ||
                           (source == kTypeString && IsNumericType(targetType));
    if (stringAndNumber && (throughVariant || AllowsThroughVariant(value)))
      value = CoerceNode(kTypeVariant, value, false);
    else if (!direct)
      ErrorAtNode(value, kTypeMismatch);
  }
  value = CoerceNode(targetType, value, false);
  return PropagateNumericType(targetType, value);
}

bool UserTypesCompatible(BiSymbol* a, BiSymbol* b, bool structural) {
  if (a == b) return true;
  if (!structural || !a || !b) return false;
  const BiSymbol* memberA = a->kindWords.type.typeMembers;
  const BiSymbol* memberB = b->kindWords.type.typeMembers;
  for (; memberA && memberB; memberA = memberA->sibling, memberB = memberB->sibling) {
    if (!MembersCompatible(memberA, memberB)) return false;
  }
  return !memberA && !memberB;
}

bool IsFixedLengthReference(const ParseNode* node) {
  const BiSymbol* symbol = ValueSymbolOf(node);
  if (!symbol) return false;
  if (IsFixedStringSymbol(symbol)) return true;
  if (symbol->typeCode == kTypeArray) return IsFixedStringSymbol(symbol->typeSymbol);
  return symbol->typeCode == kTypeUserType && (symbol->flags & kFlagFixedString);
}
