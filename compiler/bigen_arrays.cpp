/*
 * Writes the instructions for array elements, element addresses, whole arrays and array bounds.
 * EmitArrayNode picks an emitter by node kind and returns false, writing nothing, for a kind it
 * does not handle. The emitters share one encoding of where an array lives and adjust the caller's
 * StackEstimate as they go. The words between BeginInstruction and EndInstruction are positional,
 * so their order must not change. The two predicates ahead of EmitArrayNode write no code and
 * reuse the emitters' own tests.
 */
#include "compiler/bigen_internal.h"
#include "compiler/binodekinds.h"

// Array elements, bounds and whole arrays.

namespace {

BiSymbol* ArrayOf(const ParseNode* node) {
  if (!node->symbol) EmitterFault(__LINE__);
  return node->symbol;
}

// 0 and a frame offset, 1 and the offset of a frame slot that refers to the
// array, 2 and a storage number, or 3 alone: the address is on the stack.
void EmitArrayLocation(const BiSymbol* array) {
  if (array->storageClass == kStorageMember) {
    EmitWord(3);
  } else if (array->storageClass == kStorageFrame) {
    EmitWord((array->flags & kFlagByRef) ? 1 : 0);
    EmitWord(FrameOffsetOf(array));
  } else {
    EmitWord(2);
    EmitWord(StorageNumberOf(array));
  }
}

// A node without a value symbol counts as not constant, so EmitBounds then goes through ArrayOf,
// which faults if the node has no symbol at all.
bool HasConstantBounds(const ParseNode* node) {
  const BiSymbol* array = ValueSymbol(node);
  return array && (array->flags & kFlagArrayInPlace);
}

// Fixed-length strings share kTypeString with ordinary ones and differ only by a flag on the
// element's type symbol, so they get their own type word here.
int32_t ElementTypeWord(const BiSymbol* array) {
  const BiSymbol* element = array->typeSymbol;
  if (!element) EmitterFault(__LINE__);
  if (element->typeCode == kTypeString && (element->flags & kFlagFixedString))
    return kTypeFixedString;
  return element->typeCode;
}

int32_t VariantFlag(const ParseNode* node) { return (node->flags & kNodeVariantAsObject) ? 0 : 1; }

// One subscript into an array whose elements are of a type with a fast form.
bool UsesFastElementForm(const ParseNode* node, int32_t subscripts) {
  // Reads node->symbol further down without a test, so a caller must have checked it first, as
  // ArrayOf does for EmitElement.
  if (node->kind == kOpElementAddress || subscripts != 1) return false;
  int32_t t = node->type;
  if (t < kTypeVariant || t > kTypeCurrency) return false;
  const BiSymbol* element = node->symbol->typeSymbol;
  // A node whose type differs from the element type, such as a Variant load from an Integer array,
  // falls back to the general form.
  return !element || element->typeCode == t;
}

void EmitElement(ParseNode* node, StackEstimate& stack) {
  BiSymbol* array = ArrayOf(node);
  bool load = node->kind == kOpLoadElement;
  // A store carries the value as one more child: three children mean two subscripts for a store,
  // but three for a load.
  int32_t subscripts = static_cast<int32_t>(node->childCount) - (node->kind == kOpStoreElement ? 1 : 0);
  if (node->kind != kOpStoreElement) stack.Push(1);
  int32_t start;
  if (UsesFastElementForm(node, subscripts)) {
    // The type code is added to the family's base to form the opcode, so this form has no type
    // word and no subscript count.
    start = BeginInstruction((load ? kOpFamilyLoadElement1 : kOpFamilyStoreElement1) + node->type);
    EmitArrayLocation(array);
    if (load && node->type == kTypeVariant) EmitWord(VariantFlag(node));
    EndInstruction(start);
    return;
  }
  int32_t t = ValueTypeWord(node);
  // kTypeAddress alone says nothing about the element, so the element's own type is written
  // instead.
  if (node->kind == kOpElementAddress && t == kTypeAddress) t = ElementTypeWord(array);
  start = BeginInstruction(node->kind);
  EmitWord(t);
  EmitArrayLocation(array);
  EmitWord(node->memberOffset);
  EmitWord(subscripts);
  if (node->kind != kOpElementAddress) {
    if (t == kTypeFixedString) EmitWord(FixedLength(node));
    if (t == kTypeUserType) {
      const BiSymbol* value = ValueSymbol(node);
      if (!value->typeSymbol) EmitterFault(__LINE__);
      EmitWord(ObjectNumberOf(value->typeSymbol));
    }
  }
  if (load && t == kTypeVariant) EmitWord(VariantFlag(node));
  EndInstruction(start);
}

// The address of an element of an array with constant bounds, from the
// array's address (child 0) and the subscripts after it.
void EmitConstantBoundsElement(ParseNode* node, StackEstimate& stack) {
  BiSymbol* array = ArrayOf(node);
  if (!array->typeSymbol || node->childCount < 1) EmitterFault(__LINE__);
  // Child 0 is the array's address, so three children mean two subscripts, which must equal the
  // number of dimensions listed below.
  int32_t subscripts = static_cast<int32_t>(node->childCount) - 1;
  int32_t start = BeginInstruction(kOpConstantElementAddress);
  EmitWord(subscripts);
  EmitWord(array->typeSymbol->size);
  int32_t dimensions = 0;
  for (const DimensionNode* dimension = array->dimensions; dimension; dimension = dimension->next) {
    EmitWord(dimension->lowerBound);
    EmitWord(dimension->elementCount);
    ++dimensions;
  }
  if (dimensions != subscripts) EmitterFault(__LINE__);
  EmitWord(node->memberOffset);
  EndInstruction(start);
  if (array->typeSymbol->typeCode == kTypeObject && !(node->flags & kNodeParenthesised))
    EndInstruction(BeginInstruction(kOpEnsureObjectRef));
  // The address and all subscripts are taken and one address is left: three children lower the
  // estimate by two.
  stack.Pop(static_cast<int32_t>(node->childCount));
  stack.Push(1);
}

// LBound (345) and UBound (344, 346): constant bounds are listed inline.
void EmitBounds(ParseNode* node) {
  int32_t start = BeginInstruction(node->kind);
  if (!HasConstantBounds(node)) {
    EmitArrayLocation(ArrayOf(node));
    EndInstruction(start);
    return;
  }
  const DimensionNode* first = ValueSymbol(node)->dimensions;
  int32_t dimensions = 0;
  for (const DimensionNode* dimension = first; dimension; dimension = dimension->next) ++dimensions;
  // EmitArrayLocation starts with 0 to 3, so a first word of 4 keeps the inline form distinct.
  EmitWord(4);
  EmitWord(dimensions);
  for (const DimensionNode* dimension = first; dimension; dimension = dimension->next) {
    // Lower bound 1 with 10 elements gives the upper bound 10. Kinds other than kOpLBound,
    // kOpArrayElementCount included, get the upper bound.
    EmitWord(node->kind == kOpLBound ? dimension->lowerBound
                                     : dimension->lowerBound + dimension->elementCount - 1);
  }
  EndInstruction(start);
}

}  // namespace

// Must agree with EmitArrayLocation: true just where that would write form 3. Constant bounds are
// listed inline and need no array address, hence the early false.
bool AddressesArrayOnStack(const ParseNode* node) {
  switch (node->kind) {
    case kOpLoadElement:
    case kOpElementAddress:
    case kOpStoreElement:
    case kOpArrayValue:
      break;
    case kOpArrayElementCount:
    case kOpLBound:
    case kOpUBound:
      if (HasConstantBounds(node)) return false;
      break;
    default:
      return false;
  }
  return node->symbol && node->symbol->storageClass == kStorageMember;
}

bool StoresValueAboveSubscript(const ParseNode* node) {
  return node->kind == kOpStoreElement && node->childCount == 2 && node->symbol &&
         UsesFastElementForm(node, 1);
}

bool EmitArrayNode(ParseNode* node, StackEstimate& stack) {
  switch (node->kind) {
    case kOpLoadElement:
    case kOpElementAddress:
    case kOpStoreElement:
      EmitElement(node, stack);
      return true;
    case kNodeConstantBoundsElement:
      EmitConstantBoundsElement(node, stack);
      return true;
    case kOpArrayElementCount:
    case kOpLBound:
    case kOpUBound:
      EmitBounds(node);
      return true;
    case kOpArrayValue: {
      int32_t start = BeginInstruction(kOpArrayValue);
      EmitArrayLocation(ArrayOf(node));
      EndInstruction(start);
      stack.Push(1);
      return true;
    }
    case kOpArrayReference: {
      int32_t start = BeginInstruction(kOpArrayReference);
      EmitWord(ObjectNumberOf(ArrayOf(node)));
      EndInstruction(start);
      return true;
    }
    default:
      return false;
  }
}
