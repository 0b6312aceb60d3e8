/*
 * Turns a parsed target and value into the node of one assignment statement. BuildAssignment first
 * sends targets that are really object members to the Set statement, then settles late-bound
 * types, checks objects and Types, and converts the value to the target's type. AssignByTarget
 * then chooses by the target's node between a built-in statement, a call of a property accessor
 * and a plain store. The target arrives as a read and is mostly rewritten in place or freed, so
 * only the returned statement may be used afterwards.
 */
#include "compiler/biexpr.h"
#include "compiler/biexpr_args.h"
#include "compiler/biexpr_internal.h"
#include "compiler/bigen.h"
#include "compiler/binodekinds.h"
#include "compiler/bistmt.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/biclass.h"
#include "symbols/builtin_slots.h"

// The assignment statement: *[Let] target = value*, including the
// assignment forms of Date, Time, Mid, Err and of properties.

using namespace expr_internal;

namespace {

int32_t Slot(BuiltInSlot slot) { return static_cast<int32_t>(slot); }

bool IsDefaultMemberCall(const ParseNode* node) { return node->flags & kNodeDefaultMemberCall; }

// A general call of a member that yields an object (symbol flag bit 15).
bool IsObjectMemberCall(const ParseNode* node) {
  return node->kind == kOpGeneralCall && node->symbol &&
         (node->symbol->flags & kFlagExpressionTest);
}

// A target that yields an object, or the default member of such a target, is assigned as by Set
// even though Set was not written. The object of a member call is its last child, which is why
// that one is examined.
bool MakesSet(const ParseNode* target) {
  if (IsObjectMemberCall(target)) return true;
  if (!IsDefaultMemberCall(target) || target->childCount == 0) return false;
  const ParseNode* object = target->children[target->childCount - 1];
  return object && IsObjectMemberCall(object);
}

// The name of a procedure or property, to which its Object result may be
// assigned.
bool IsResultName(const ParseNode* target) {
  const BiSymbol* symbol = target->symbol;
  // Such a name is read through a variable node, so only the kind of its symbol tells it from a
  // real variable.
  return target->kind == kNodeVariableRead && symbol &&
         (symbol->kind == kSymbolProcedure || symbol->kind == kSymbolProperty);
}

// An Object whose class is not known does not count and goes on to the ordinary store.
bool IsRegistryObject(const ParseNode* target) {
  if (target->type != kTypeObject) return false;
  const BiSymbol* classSymbol = ClassOfValue(ValueSymbolOf(target));
  return classSymbol && IsClassSymbol(classSymbol) && (classSymbol->flags & kFlagExternal);
}

// A call of a registry routine bound by name only (not a Declare'd one):
// its result takes the type of what it is assigned to.
bool IsUnboundRegistryCall(const ParseNode* value) {
  const BiSymbol* callee = value->symbol;
  if (value->kind != kOpGeneralCall || !callee || !IsForeignCallee(callee)) return false;
  return !(callee->kind == kSymbolNative && callee->kindWords.native.entry);
}

// Children a, b with value v become v, a, b. The shift runs from the end downwards so that no
// child is overwritten before it has moved. GrowNode may give back another node, so callers must
// take the result.
ParseNode* WithValueFirst(ParseNode* node, ParseNode* value) {
  if (node->childCount + 1 > node->capacity)
    node = GrowNode(node, 1);
  else
    ++node->childCount;
  for (uint32_t i = node->childCount - 1; i > 0; --i) node->children[i] = node->children[i - 1];
  node->children[0] = value;
  return node;
}

// The target serves only for its position and is freed whole, but not before the call has been
// made from that position.
ParseNode* StatementCall(int32_t slot, ParseNode* target, ParseNode* value) {
  ParseNode* call = NewBuiltInCall(slot, kTypeNone, &target->position, {value});
  FreeNode(target, true);
  return call;
}

bool IsVariableLike(const ParseNode* node) {
  return node->kind == kNodeVariableRead || node->kind == kOpFamilyLoadIndirect ||
         node->kind == kOpLoadElement;
}

// Mid(s, start[, length]) = value: the String variable passed by reference,
// the value before it. The character form is taken unless MidB was written.
ParseNode* MidAssignment(ParseNode* target, ParseNode* value) {
  if (target->childCount < 3) Fault(__LINE__);
  ParseNode* text = target->children[2];
  ParseNode* wrapper = nullptr;
  // The null check becomes a statement of its own ahead of the assignment. The variable is copied
  // first, since the check keeps the original and one node cannot sit in two trees.
  if (text->kind == kNodeCheckNull) {
    wrapper = text;
    text = text->children[0];
  }
  if (!IsVariableLike(text)) ErrorAtNode(text, kStringVariableExpected);
  if (wrapper) {
    text = CopyTree(text, true);
    AppendExpressionStatement(wrapper);
  }
  // This must be read before the reference is made, which changes the node's type to an address.
  bool variant = text->type == kTypeVariant;
  ParseNode* reference = MakeReferenceNode(text, nullptr);
  // A fixed-length String is reached through a conversion to String that keeps hold of the
  // original's address.
  if (IsFixedLengthReference(reference))
    reference = ConvertByReferenceArgument(kTypeString, reference, nullptr);
  // Which function was written is known only until SetCallBuiltIn replaces the routine below.
  // Together with the variable's type it selects one of four statement routines.
  int32_t slot = GetCallRoutine(target).slot;
  bool bytes = slot == Slot(BuiltInSlot::MidB) || slot == Slot(BuiltInSlot::MidB_);
  int32_t routine =
      bytes ? (variant ? Slot(BuiltInSlot::MidBStatement) : Slot(BuiltInSlot::MidB_Statement))
            : (variant ? Slot(BuiltInSlot::MidStatement) : Slot(BuiltInSlot::Mid_Statement));
  // The value takes the place of the text and the reference is added at the end: children c0, c1,
  // text become c0, c1, value, reference.
  target->children[2] = CoerceNode(variant ? kTypeVariant : kTypeString, value, false);
  target = GrowNode(target, 1);
  target->children[target->childCount - 1] = reference;
  SetCallBuiltIn(target, routine);
  target->type = kTypeNone;
  target->flags &= ~kNodeMidAssignment;
  return target;
}

// Handles a late-bound built-in call. A property is replaced by its Let accessor, and one without
// such an accessor is read-only. What remains must be a native routine; anything else is an
// internal fault, not a user's error.
ParseNode* PropertyAssignment(ParseNode* target, ParseNode* value) {
  BiSymbol* symbol = target->symbol;
  if (symbol && symbol->kind == kSymbolProperty) {
    BiSymbol* let = symbol->kindWords.property.letAccessor;
    if (!let) ErrorAtNode(target, kReadOnlyReference);
    symbol = let;
    target->symbol = let;
  }
  if (!symbol || symbol->kind != kSymbolNative) Fault(__LINE__);
  target->flags |= kNodeLetAccessor;
  target = WithValueFirst(target, value);
  target->type = kTypeNone;
  return target;
}

// obj.Property = value and late-bound members: the value goes first, and
// the property's Let accessor is called.
ParseNode* LetAccessorCall(ParseNode* target, ParseNode* value) {
  BiSymbol* member = target->symbol;
  if (member && (member->flags & kFlagReadOnly)) ErrorAtNode(target, kReadOnlyReference);
  // Here the call keeps the property as its symbol, unlike PropertyAssignment, and only the native
  // entry is exchanged when the Let accessor has one. The accessor flag set below marks the call
  // as a store in either case.
  if (member && member->kind == kSymbolProperty && target->kind == kOpGeneralCall) {
    BiSymbol* let = member->kindWords.property.letAccessor;
    if (let && let->kind == kSymbolNative && let->kindWords.native.entry)
      SetCallNativeEntry(target, let->kindWords.native.entry);
  }
  target = WithValueFirst(target, value);
  target->flags |= kNodeLetAccessor;
  target->type = kTypeNone;
  return target;
}

// Each kind of read has a store to match. The value is the only child of a variable store, follows
// the address in an indirect store, and precedes the subscripts in an element store, so a(i, j) =
// v has the children v, j, i.
ParseNode* StoreInto(ParseNode* target, ParseNode* value) {
  switch (target->kind) {
    case kNodeVariableRead:
      // A property's name used as a variable stands for its result, which is stored under the Get
      // accessor's symbol.
      if (target->symbol && target->symbol->kind == kSymbolProperty)
        target->symbol = target->symbol->kindWords.property.getAccessor;
      target->kind = kNodeAssignment;
      target->childCount = 1;
      target->children[0] = value;
      return target;
    case kOpFamilyLoadIndirect:
      target->kind = kOpFamilyStoreIndirect;
      target->childCount = 2;
      target->children[1] = value;
      return target;
    case kOpLoadElement:
      target = WithValueFirst(target, value);
      target->kind = kOpStoreElement;
      return target;
    default:
      ErrorAtNode(target, kVariableExpected);
  }
}

// The marked built-ins come first, because their nodes are calls and StoreInto would refuse them.
// A built-in call with none of the marks does reach StoreInto and ends in the error for a missing
// variable.
ParseNode* AssignByTarget(ParseNode* target, ParseNode* value) {
  bool variantTarget = target->type == kTypeVariant;
  if (target->kind == kOpCallBuiltIn) {
    // The value has already been converted to the target's type, so choosing the routine by that
    // type keeps the two in step.
    if (target->flags & kNodeDateAssignment)
      return StatementCall(
          variantTarget ? Slot(BuiltInSlot::DateStatement) : Slot(BuiltInSlot::Date_Statement),
          target, value);
    if (target->flags & kNodeTimeAssignment)
      return StatementCall(
          variantTarget ? Slot(BuiltInSlot::TimeStatement) : Slot(BuiltInSlot::Time_Statement),
          target, value);
    if (target->flags & kNodeMidAssignment) return MidAssignment(target, value);
    if (target->flags & kNodeErrAssignment) {
      if (value->type != kTypeVariant && !IsNumericType(value->type))
        ErrorAtNode(value, kNumericExpected);
      return StatementCall(Slot(BuiltInSlot::ErrStatement), target,
                           CoerceNode(kTypeInt32, value, false));
    }
    if (target->flags & kNodeLateBound) return PropertyAssignment(target, value);
  }
  bool lateBoundCall = (target->kind == kOpCallProcedure || target->kind == kOpGeneralCall) &&
                       (target->flags & kNodeLateBound);
  if (lateBoundCall) return LetAccessorCall(target, value);
  return StoreInto(target, value);
}

ParseNode* RegistryDefaultAssignment(ParseNode* target, ParseNode* value) {
  // The flag is read before BuildInstanceAccess takes over the target node.
  bool callMark = target->symbol && (target->symbol->flags & kFlagRegistryProperty);
  ParseNode* instance = BuildInstanceAccess(target, nullptr, &target->position);
  // The value goes first and the object last, the order the other member calls use.
  ParseNode* call = NewNode(kOpGeneralCall, &instance->position, 2, {value, instance});
  call->type = kTypeNone;
  call->flags |= kNodeLateBound | kNodeDefaultMemberCall | kNodeSetAccessor;
  if (callMark) call->flags |= kNodeRegistryDefaultCall;
  return call;
}

}  // namespace

ParseNode* BuildAssignment(ParseNode* target, ParseNode* value) {
  if (MakesSet(target)) {
    // Both sides lose their default member, so that the object itself is assigned and not the
    // value that member would give.
    if (IsDefaultMemberCall(target)) target = ReduceToObject(target, nullptr);
    if (IsDefaultMemberCall(value)) value = ReduceToObject(value, nullptr);
    return BuildSetStatement(target, value);
  }
  // Late-bound values without a type of their own are settled as Variant here, because every check
  // below compares types.
  target = TypeLateBoundValue(target, kTypeVariant);
  value = TypeLateBoundValue(value, kTypeVariant);
  // An Object needs Set, except when it is assigned to the name of a procedure or property as its
  // result.
  if (value->type == kTypeObject && !IsResultName(target)) {
    ErrorPositionNode = value;
    RaiseError(kObjectUseNotValid);
    return nullptr;
  }
  // Two Types must be compatible through their type symbols, so both sides need a symbol. A value
  // from a foreign routine is compared by structure.
  if (target->type == kTypeUserType) {
    BiSymbol* targetSymbol = ValueSymbolOf(target);
    BiSymbol* valueSymbol = ValueSymbolOf(value);
    bool structural = valueSymbol && IsForeignCallee(valueSymbol);
    if (value->type != kTypeUserType || !targetSymbol || !valueSymbol ||
        !UserTypesCompatible(targetSymbol->typeSymbol, valueSymbol->typeSymbol, structural))
      ErrorAtNode(value, kTypeMismatch);
  }
  // This path leaves before the conversion below, so the default member receives the value with
  // the type it has.
  if (IsRegistryObject(target)) return RegistryDefaultAssignment(target, value);
  // The call takes the target's type before CoerceForAssignment runs, which then sees equal types
  // on both sides.
  if ((target->type == kTypeObject || target->type == kTypeUserType) &&
      IsUnboundRegistryCall(value))
    value->type = target->type;
  // The symbol is looked up while the target is still a read; AssignByTarget may rewrite or free
  // the node.
  BiSymbol* targetSymbol = ValueSymbolOf(target);
  bool throughVariant = targetSymbol && (targetSymbol->flags & kFlagRegistryProperty);
  value = CoerceForAssignment(target->type, throughVariant, value);
  ParseNode* statement = AssignByTarget(target, value);
  CheckExpressionDepth(statement);
  return statement;
}
