/*
 * Builds a Set statement by checking both sides and then rewriting the target node into the store
 * or call that takes the source. BuildSetStatement first settles what the target stands for, then
 * checks classes with CheckAssignable and the source's form with CheckObjectSource. After that it
 * converts the source to the wanted class and wraps or unwraps Variants, and the target's kind
 * picks the final shape. A null source stands for Nothing. Growing a node replaces it, so callers
 * must go on with the returned pointer.
 */
#include <strings.h>

#include "compiler/bigen.h"
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/biclass.h"
#include "symbols/bitypes.h"

// Set: an object-valued source checked against its target, and the target
// rewritten into the store (or the accessor call) that takes it.

using namespace stmt_internal;

namespace {

bool IsObjectOrVariant(int32_t type) { return type == kTypeObject || type == kTypeVariant; }

// A node of a native procedure that is declared only and has no type yet
// stands for an Object.
void TypeUndeclaredNativeAsObject(ParseNode* node) {
  BiSymbol* symbol = node ? node->symbol : nullptr;
  if (!symbol || node->type != 0 || symbol->typeCode != 0) return;
  if (symbol->kind != kSymbolNative || (symbol->flags & kFlagDefined)) return;
  BiSymbol* object = BuiltinTypeSymbol(kTypeObject);
  // The change is made on the symbol as well as the node, so later uses of the same native see an
  // Object too.
  symbol->typeCode = kTypeObject;
  symbol->typeSymbol = object;
  symbol->size = object->size;
  node->type = kTypeObject;
}

// The target must have a symbol and be an Object or a Variant. A type symbol is accepted for an
// indirect load alone, and calls are accepted for procedures, natives and properties.
bool IsValidTarget(const ParseNode* target) {
  const BiSymbol* symbol = target->symbol;
  if (!symbol || !IsObjectOrVariant(target->type)) return false;
  if (IsReferenceKind(target->kind)) {
    if (symbol->kind == kSymbolVariable || symbol->kind == kSymbolProcedure ||
        symbol->kind == kSymbolTypeMember)
      return true;
    return symbol->kind == kSymbolType && target->kind == kOpFamilyLoadIndirect;
  }
  if (expr_internal::IsCallKind(target->kind))
    return symbol->kind == kSymbolProcedure || symbol->kind == kSymbolNative ||
           symbol->kind == kSymbolProperty;
  return false;
}

// The type (kind 3) of a side: its symbol or its symbol's type, through
// the type chain and the generated aliases.
BiSymbol* TypeOfSide(const ParseNode* node) {
  BiSymbol* type = expr_internal::ValueSymbolOf(node);
  while (type && type->kind != kSymbolType) type = type->typeSymbol;
  while (type && (type->flags & kFlagAliasType) && type->typeSymbol) type = type->typeSymbol;
  return type;
}

bool NamedAs(const BiSymbol* type, const char* name) {
  return type && type->name && strcasecmp(type->name, name) == 0;
}

// The order of the tests matters. An MDI form target is settled first and takes nothing but
// another MDI form, not even a plain Object. Then the general Object on either side passes, a form
// takes a formbase, and the rest needs compatible classes.
void CheckAssignable(ParseNode* target, ParseNode* source) {
  BiSymbol* targetType = TypeOfSide(target);
  BiSymbol* sourceType = TypeOfSide(source);
  if (targetType && IsMdiFormClass(targetType)) {
    if (!sourceType || !IsMdiFormClass(sourceType)) ErrorAtNode(source, kObjectReferenceNotValid);
    return;
  }
  if (IsObjectType(sourceType) || IsObjectType(targetType)) return;
  if (NamedAs(targetType, "form") && NamedAs(sourceType, "formbase")) return;
  if (IsClassCompatible(sourceType, targetType)) return;
  ErrorAtNode(source, kTypeMismatch);
}

// Opens a gap at the index and puts the child there: a, b with index 0 becomes child, a, b. A full
// node is replaced by GrowNode, which frees the old one, so the caller's earlier pointer is dead
// afterwards.
ParseNode* InsertChild(ParseNode* node, uint32_t index, ParseNode* child) {
  if (node->childCount < node->capacity)
    ++node->childCount;
  else
    node = GrowNode(node, 1);
  // Moves from the end downwards, so no child is overwritten before it has been moved.
  for (uint32_t i = node->childCount - 1; i > index; --i) node->children[i] = node->children[i - 1];
  node->children[index] = child;
  return node;
}

// An object of a class derived from the wanted class, as its part of the
// wanted class; anything else as it is.
ParseNode* AsWantedClass(BiSymbol* wanted, ParseNode* source) {
  // Nothing is converted for the general Object or for a wanted symbol that is no class.
  if (source->type != kTypeObject || !IsClassSymbol(wanted) || IsObjectType(wanted)) return source;
  return ConvertToBaseClass(source, wanted, &source->position);
}

// The parameter of an accessor that takes the assigned value: its last.
BiSymbol* ValueParameter(const BiSymbol* accessor) {
  BiSymbol* parameter = accessor->kindWords.procedure.parameters;
  while (parameter && parameter->sibling) parameter = parameter->sibling;
  // Null when the accessor has no parameters.
  return parameter;
}

// A call that receives the source as its last argument.
ParseNode* SetThroughCall(ParseNode* call, ParseNode* source) {
  BiSymbol* property = call->symbol;
  BiSymbol* accessor = nullptr;
  if (property->kind == kSymbolProperty) {
    const PropertyWords& words = property->kindWords.property;
    // A Set accessor wins over a Let accessor; a property with neither can only be read, and
    // assigning to it is an error.
    accessor = words.setAccessor ? words.setAccessor : words.letAccessor;
    if (!accessor) ErrorAtNode(call, kReadOnlyReference);
    // The class comes from the accessor's value parameter, since that is what receives the object.
    source = AsWantedClass(ClassOfValue(ValueParameter(accessor)), source);
  }
  // The source goes into slot 0, ahead of the arguments already in the call.
  call = InsertChild(call, 0, source);
  // The call now stands as a statement and yields no value.
  call->type = kTypeNone;
  if (!accessor) return call;
  // Without a Set accessor the Let accessor is called, and named as such.
  call->flags |= accessor == property->kindWords.property.setAccessor ? kNodeSetAccessor
                                                                      : kNodeLetAccessor;
  // The call node names the property, so the native entry has to be taken from the accessor that
  // was chosen.
  if (accessor->kind == kSymbolNative) SetCallNativeEntry(call, accessor->kindWords.native.entry);
  return call;
}

// The type a variable-like source holds.
int32_t HeldType(const ParseNode* source) {
  const BiSymbol* symbol = source->symbol;
  if (!symbol) return 0;
  // For an array element the symbol is the array, and the element's type code is found through its
  // type symbol.
  if (source->kind == kOpLoadElement)
    return symbol->typeSymbol ? symbol->typeSymbol->typeCode : 0;
  return symbol->typeCode;
}

}  // namespace

// Checks that the source can yield an object reference and returns it, with a new Nothing node in
// place of null. The Nothing constant and New pass at once.
ParseNode* CheckObjectSource(int32_t wantedType, ParseNode* source) {
  if (!source) return NewNothingNode(nullptr);
  const int32_t kind = source->kind;
  if ((kind == ConstantKind(kTypeObject) && source->type == kTypeObject) || kind == kOpNew)
    return source;
  bool passes;
  if (IsReferenceKind(kind)) {
    const int32_t held = HeldType(source);
    // Object and Variant stand in for each other: a Variant variable passes for an Object target,
    // while an Integer variable is a type mismatch.
    passes = held == wantedType || (IsObjectOrVariant(wantedType) && IsObjectOrVariant(held));
  } else if (expr_internal::IsCallKind(kind)) {
    const BiSymbol* callee = source->symbol;
    if (!callee) ErrorAtNode(source, kInvalidObjectReference);
    // A call is judged by the callee's declared type; wantedType plays no part.
    passes = callee->typeCode == kTypeObject || callee->typeCode == kTypeAddress;
  } else {
    ErrorAtNode(source, kInvalidObjectReference);
  }
  if (!passes) ErrorAtNode(source, kTypeMismatch);
  return source;
}

ParseNode* BuildSetStatement(ParseNode* target, ParseNode* source) {
  TypeUndeclaredNativeAsObject(target);
  TypeUndeclaredNativeAsObject(source);
  if (BiSymbol* property = target->symbol; property && property->kind == kSymbolProperty) {
    BiSymbol* getter = property->kindWords.property.getAccessor;
    // Inside its own Property Get the property's name means the result: Set Item = x within Get
    // Item stores into the getter's result variable. Elsewhere the name stays a call to an
    // accessor.
    if (getter && getter == expr_internal::CurrentProcedure()) {
      ParseNode* result = NewVariableNode(getter, &target->position);
      FreeNode(target, true);
      target = result;
    }
  }
  if (!IsValidTarget(target)) ErrorAtNode(target, kInvalidObjectReference);
  // Nothing has no class to compare, so the class check is skipped for it and for a null source.
  if (source && source->kind != ConstantKind(kTypeObject)) CheckAssignable(target, source);
  source = CheckObjectSource(target->type, source);
  // Call targets are left out because SetThroughCall converts to the class of the accessor's
  // parameter instead.
  if (target->type == kTypeObject && !expr_internal::IsCallKind(target->kind))
    source = AsWantedClass(TypeOfSide(target), source);
  // From here on the source is a plain object: a Variant is unwrapped first, and the wrapper keeps
  // the source's symbol. A Variant assigned to a Variant is therefore unwrapped here and wrapped
  // again below.
  if (source->type == kTypeVariant) {
    source->flags |= kNodeVariantAsObject;
    BiSymbol* symbol = source->symbol;
    source = NewNode(kOpUnwrapObject, nullptr, 1, {source});
    source->type = kTypeObject;
    source->symbol = symbol;
  }
  if (target->type == kTypeVariant) {
    source = NewNode(kOpWrapObject, nullptr, 1, {source});
    source->type = kTypeVariant;
  }
  switch (target->kind) {
    case kNodeVariableRead:
      target->kind = kNodeAssignment;
      // NewNode gives a node room for at least three children, so slot 0 can be filled without
      // growing it.
      target->childCount = 1;
      target->children[0] = source;
      return target;
    case kOpFamilyLoadIndirect:
      // The value follows the children that form the address; for an array element below it goes
      // in front of them instead.
      target = InsertChild(target, target->childCount, source);
      target->kind = kOpFamilyStoreIndirect;
      return target;
    case kOpLoadElement:
      target = InsertChild(target, 0, source);
      target->kind = kOpStoreElement;
      return target;
    default:
      return SetThroughCall(target, source);
  }
}
