/*
 * Builds the tree for one array element and turns value nodes into the form that hands over their
 * address. BuildArrayElement converts the subscripts one by one, then picks between two shapes: an
 * element load for an array held by a descriptor, or an indirect load over a computed address for
 * a fixed-size one. MakeReferenceNode goes the other way and strips or rewrites such loads,
 * falling back to a temporary for scalar values that have no address. Nodes are often rewritten in
 * place or freed, so callers must go on with the returned node and drop the one they passed.
 */
#include <vector>

#include "compiler/biexpr.h"
#include "compiler/biexpr_internal.h"
#include "compiler/biexpr_reference.h"
#include "compiler/binodekinds.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bitypes.h"

// Array elements, and the reference forms of values passed by reference.

using namespace expr_internal;

namespace {

// Symbol flag bit 28 on a variable: an indexed event-source holder, whose
// elements are reached through its object.
constexpr uint32_t kFlagIndexedEventSource = kFlagGlue28;

ParseNode* Conversion(int32_t type, ParseNode* operand) {
  ParseNode* conversion = NewNode(kNodeConversion, nullptr, 1, {operand});
  conversion->type = type;
  conversion->value.longValue = 10;
  return conversion;
}

// A subscript as an Integer; a String goes through Variant, which has the
// conversion to Integer. The conversion is left for the optimizer.
ParseNode* Subscript(ParseNode* subscript) {
  // The attached token, where there is one, gives the position of the error; otherwise the node
  // does.
  if (subscript->flags & kNodeByValArgument) {
    if (subscript->attachedToken) ErrorAtToken(subscript->attachedToken, kByValNotAllowed);
    ErrorAtNode(subscript, kByValNotAllowed);
  }
  if (subscript->kind == kNodeMissingArgument) ErrorAtNode(subscript, kExpressionExpected);
  int32_t type = subscript->type;
  if (!IsNumericType(type) && !IsStringType(type) && type != kTypeVariant)
    ErrorAtNode(subscript, kIndexNotNumeric);
  // The first step changes the type the second one tests, so a String always gets both: a("3")
  // becomes Integer over Variant over "3". A Long gets one conversion and an Integer none.
  if (IsStringType(type)) subscript = Conversion(kTypeVariant, subscript);
  if (subscript->type != kTypeInteger) subscript = Conversion(kTypeInteger, subscript);
  return subscript;
}

// Without an object an array variable is enough. With one, the variable must be stored as a member
// or be an indexed event source. A field of a Type needs its record and must have a fixed size,
// since a field held by a descriptor is refused here.
bool ReachableArray(const BiSymbol* array, const ParseNode* object) {
  if (array->typeCode != kTypeArray) return false;
  if (array->kind == kSymbolVariable)
    return !object || array->storageClass == kStorageMember ||
           (array->flags & kFlagIndexedEventSource);
  return array->kind == kSymbolTypeMember && object && !HeldByDescriptor(array);
}

uint32_t DimensionCount(const BiSymbol* array) {
  uint32_t count = 0;
  for (const DimensionNode* dimension = array->dimensions; dimension; dimension = dimension->next)
    ++count;
  return count;
}

// The address of a fixed-size array: the variable's, or the record's with
// the field recorded on it.
ParseNode* ArrayAddress(ParseNode* object, BiSymbol* array, const TokenRecord* token) {
  if (!object) {
    ParseNode* address = NewVariableNode(array, &token->position);
    address->kind = kNodeVariableAddress;
    address->type = kTypeAddress;
    return address;
  }
  if (array->storageClass == kStorageMember)
    return BuildMemberFieldAddress(object, array, &token->position);
  // The record may itself be a field of a larger one, so the offset is added to what the node
  // already carries: a record at 8 with the array at 4 inside it gives 12.
  int32_t offset = static_cast<int32_t>(array->kindWords.typeMember.offset);
  if (object->kind == kNodeVariableRead || object->kind == kOpLoadElement) {
    object->kind = object->kind == kNodeVariableRead ? kNodeVariableAddress : kOpElementAddress;
    object->memberSymbol = array;
    object->memberOffset += offset;
    object->type = kTypeAddress;
    return object;
  }
  // The load's child is already the record's address. The offset gathered on the load moves to it,
  // and the child count is cleared first so that the address is no longer part of the node being
  // freed.
  if (object->kind == kOpFamilyLoadIndirect) {
    ParseNode* address = object->children[0];
    address->memberSymbol = array;
    address->memberOffset = object->memberOffset + offset;
    object->childCount = 0;
    FreeNode(object, false);
    return address;
  }
  return MakeReferenceNode(object, nullptr);
}

// Two nodes are made: the element's address, with the array's address as child 0, and a load over
// it. For a(i, j) the children are address, j, i. Keeping the load separate lets MakeReferenceNode
// get the element's address back by dropping it.
ParseNode* FixedElement(ParseNode* address, BiSymbol* array, std::vector<ParseNode*>& subscripts,
                        TokenRecord* token) {
  ParseNode* element = NewNode(kNodeConstantBoundsElement, &token->position,
                               static_cast<uint32_t>(subscripts.size() + 1));
  element->children[0] = address;
  // The first subscript is the last child.
  for (size_t i = 0; i < subscripts.size(); ++i)
    element->children[subscripts.size() - i] = subscripts[i];
  element->symbol = array;
  element->type = kTypeAddress;
  ParseNode* value = NewNode(kOpFamilyLoadIndirect, &token->position, 1, {element});
  value->symbol = array;
  value->type = array->typeSymbol ? array->typeSymbol->typeCode : 0;
  return value;
}

// For a(i, j) the children are j, i. The address of a member array's holder goes into
// attachedList, not among the children, so the subscripts keep the same places with or without an
// object.
ParseNode* DynamicElement(ParseNode* object, BiSymbol* array, std::vector<ParseNode*>& subscripts,
                          TokenRecord* token) {
  uint32_t count = static_cast<uint32_t>(subscripts.size());
  ParseNode* element = NewNode(kOpLoadElement, &token->position, count);
  for (uint32_t i = 0; i < count; ++i) element->children[count - 1 - i] = subscripts[i];
  element->symbol = array;
  element->type = array->typeSymbol ? array->typeSymbol->typeCode : 0;
  if (object) element->attachedList = BuildMemberFieldAddress(object, array, &token->position);
  return element;
}

// A whole array passed by reference: a fixed-size array by its address
// (348), any other by its descriptor (915, over the address of a member's).
ParseNode* WholeArrayReference(ParseNode* node) {
  // The symbol is read first because WholeArrayAddress may free the node. An array without a
  // symbol counts as held by a descriptor.
  BiSymbol* array = ValueSymbolOf(node);
  bool fixed = array && !HeldByDescriptor(array);
  ParseNode* address = WholeArrayAddress(node, fixed);
  ParseNode* reference;
  // No address comes back only for a descriptor array named directly; its own node then becomes
  // the reference, with no child.
  if (address) {
    reference = NewNode(fixed ? kOpArrayReference : kNodeArrayByReference, &address->position, 1,
                        {address});
  } else {
    reference = node;
    reference->kind = kNodeArrayByReference;
  }
  reference->symbol = array;
  reference->type = kTypeAddress;
  return reference;
}

}  // namespace

// Returns the address child of a load or reference and frees the node above it. Failing that, a
// fixed-size array's node is itself turned into an address, and for a descriptor array null is
// returned with the node untouched.
ParseNode* WholeArrayAddress(ParseNode* node, bool fixed) {
  bool throughAddress = node->kind == kOpFamilyLoadIndirect ||
                        (node->kind == kNodeArrayByReference && node->childCount > 0);
  if (throughAddress) {
    ParseNode* address = node->children[0];
    node->childCount = 0;
    FreeNode(node, false);
    return address;
  }
  if (!fixed) return nullptr;
  // A member of an element of an array of Types lies in that element.
  node->kind = node->kind == kOpLoadElement ? kOpElementAddress : kNodeVariableAddress;
  node->type = kTypeAddress;
  return node;
}

ParseNode* BuildArrayElement(ParseNode* object, TokenRecord* arrayToken, ParseNode* subscripts) {
  BiSymbol* array = arrayToken->symbol;
  if (!array || !ReachableArray(array, object)) ErrorAtToken(arrayToken, kArrayNameExpected);
  std::vector<ParseNode*> indexes;
  for (ParseNode* subscript = subscripts; subscript;) {
    // The next link is saved before the node is cut loose, because Subscript may wrap the node and
    // the result must stand alone as a child.
    ParseNode* next = subscript->next;
    subscript->next = nullptr;
    subscript->previousStatement = nullptr;
    indexes.push_back(Subscript(subscript));
    subscript = next;
  }
  ParseNode* element;
  if (HeldByDescriptor(array)) {
    element = DynamicElement(object, array, indexes, arrayToken);
  } else {
    // Only a fixed-size array has its subscripts counted here: one declared with two dimensions
    // and used with one subscript is refused at that subscript. For a descriptor array the number
    // is not compared.
    if (indexes.size() != DimensionCount(array)) ErrorAtNode(indexes.back(), kDimensionsMismatch);
    element = FixedElement(ArrayAddress(object, array, arrayToken), array, indexes, arrayToken);
  }
  CheckExpressionDepth(element);
  return element;
}

// A variable or element gives its own address, so the callee can write to it. Parentheses ask for
// a copy: x becomes a variable address, while (x) and x + 1 become a temporary. Arrays ignore the
// parentheses, and a Type value that is parenthesised or is no variable comes back unchanged.
ParseNode* MakeReferenceNode(ParseNode* node, ParseNode** chain) {
  ChainPlace place = LeaveChain(node, chain);
  bool parenthesised = node->flags & kNodeParenthesised;
  bool array = node->type == kTypeArray;
  ParseNode* reference = node;
  if (node->kind == kNodeArrayByReference || node->kind == kOpArrayValue) {
    reference = WholeArrayReference(node);
  } else if ((node->kind == kNodeVariableRead || node->kind == kOpFamilyLoadIndirect ||
              node->kind == kOpLoadElement) &&
             (!parenthesised || array)) {
    if (array) {
      reference = WholeArrayReference(node);
    } else if (node->kind == kNodeVariableRead) {
      node->kind = kNodeVariableAddress;
      node->type = kTypeAddress;
    } else if (node->kind == kOpLoadElement) {
      node->kind = kOpElementAddress;
      node->type = kTypeAddress;
    } else {
      // The address below the load becomes the reference. It takes over the field and offset the
      // load was reading, which would be lost when the load is freed.
      reference = node->children[0];
      reference->memberSymbol = node->memberSymbol ? node->memberSymbol : node->symbol;
      reference->memberOffset = node->memberOffset;
      node->childCount = 0;
      FreeNode(node, false);
    }
  } else if (node->type == kTypeAddress) {
    // Only a parenthesised variable still has this kind here; the branch above has taken the
    // others.
    if (node->kind == kNodeVariableRead) node->kind = kNodeVariableAddress;
  } else if (node->type != kTypeUserType) {
    reference = NewNode(kOpMakeTemporary, nullptr, 1, {node});
    reference->type = kTypeAddress;
  }
  EnterChain(place, reference);
  return reference;
}

// The old node may be the head of the chain, so the head is updated through the local parameter
// and the caller must keep the returned one.
ParseNode* ReplaceInChain(ParseNode* chain, ParseNode* newNode, ParseNode* oldNode) {
  ChainPlace place = LeaveChain(oldNode, &chain);
  EnterChain(place, newNode);
  return chain;
}
