/*
 * Turns an object expression and a member token into the tree that reads or calls that member.
 * BuildMemberAccess drives it: it settles the type to search, resolves the token's symbol, checks
 * private access, sets aside arguments meant for a default member, builds a node by the symbol's
 * kind and hands it to ApplyDefaultMember. The token's symbol carries the result of the lookup
 * from step to step, so the order matters. Default members re-enter the same path through
 * AccessMemberByName, which wraps a known symbol in a temporary token.
 */
#include <cstring>

#include "compiler/biexpr.h"
#include "compiler/biexpr_internal.h"
#include "compiler/biexpr_reference.h"
#include "compiler/bigen.h"
#include "compiler/binodekinds.h"
#include "compiler/biparse.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/biclass.h"
#include "symbols/biclassmember.h"
#include "symbols/bimodulename.h"
#include "symbols/bipredef.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"

// Members: obj.member, Type fields, class fields reached through the
// instance, properties, methods, and the late-bound members of Variants.

using namespace expr_internal;

namespace {

const char* NameOf(const TokenRecord* token) { return token->payload.cString; }

bool IsVariableLike(const ParseNode* node) {
  return node->kind == kNodeVariableRead || node->kind == kOpFamilyLoadIndirect ||
         node->kind == kOpLoadElement;
}

// The type symbol a member is looked for in: the class of an object, the
// Type of a record, the element's type of an array or address.
BiSymbol* ContainerOf(const ParseNode* object) {
  // For a.b.c, the node for a.b has b as its memberSymbol, so c is looked for in the Type of b and
  // not in that of a.
  if (object->type == kTypeUserType && object->memberSymbol)
    return object->memberSymbol->typeSymbol;
  return ClassOfValue(ValueSymbolOf(object));
}

// An address or array node's own type only says how the value is reached, so the container's type
// code stands in for it, or 0 when there is no container.
int32_t ContainerType(const ParseNode* object, const BiSymbol* container) {
  if (object->type == kTypeAddress || object->type == kTypeArray)
    return container ? container->typeCode : 0;
  return object->type;
}

// The class a member belongs to (through a property to its class).
BiSymbol* OwningClass(const BiSymbol* member) {
  BiSymbol* parent = member->parent;
  if (parent && parent->kind == kSymbolProperty) parent = parent->parent;
  // A null result means the owner is not a class, and CheckPrivateAccess then lets the member
  // pass.
  return parent && parent->kind == kSymbolType ? parent : nullptr;
}

void CheckPrivateAccess(TokenRecord* token) {
  const BiSymbol* member = token->symbol;
  // Marks is compared as a signed number, so both zero and a word with its top bit set let the
  // member pass.
  if (member->scopeLevel <= 1 || member->storageClass <= 1 ||
      static_cast<int32_t>(member->marks) <= 0)
    return;
  BiSymbol* memberClass = OwningClass(member);
  if (!memberClass) return;
  BiSymbol* accessing = AccessingClass();
  // Code of the owning class may use the member, and so may code of a class that inherits from it;
  // the owner is matched by name in that second test.
  if (accessing == memberClass || (accessing && InheritsFromName(memberClass->name, accessing)))
    return;
  ErrorAtToken(token, kPrivateMember, member->name, memberClass->name);
}

BiSymbol* FindTypeField(const BiSymbol* type, const char* name) {
  if (!type) return nullptr;
  for (BiSymbol* field = type->kindWords.type.typeMembers; field; field = field->sibling)
    if (NamesEqual(field->name, name)) return field;
  return nullptr;
}

// Looks up a member the scanner did not resolve.
void ResolveMember(TokenRecord* token, BiSymbol* container, int32_t containerType) {
  const char* name = NameOf(token);
  BiSymbol* member = nullptr;
  // The class behind a Variant is not known while compiling, so the name is declared as a
  // late-bound member instead of being looked up.
  if (containerType == kTypeVariant) {
    member = DeclareLateBoundMember(name);
  } else if (containerType == kTypeUserType) {
    member = FindTypeField(container, name);
  } else {
    // On a form, a variable of the form's module wins over a class member of the same name; the
    // class and its default members are searched only when there is none.
    if (IsFormClass(container)) member = FindModuleVariable(name, nullptr, container->module);
    if (!member) member = FindMemberThroughDefault(container, name, true, nullptr);
  }
  // BuildMemberAccess reads the symbol's kind without testing for null, so a failed lookup has to
  // end here.
  if (!member) ErrorAtToken(token, kUndefinedMember);
  token->symbol = member;
}

// While the class lacks a member that its default member's class has, the
// object becomes its default member.
ParseNode* ApplyDefaultsForMember(ParseNode* object, TokenRecord* member) {
  // Say obj.Text is wanted, the class of obj has no Text, but its default member Inner returns a
  // class that does. The first round turns obj into obj.Inner, the second finds Text and stops.
  // The loop also ends when there is no default member or the object is no longer of an object
  // type. It needs a resolved symbol, and does nothing without one.
  while (member->symbol && !(member->symbol->flags & kFlagDeclaredOnly) &&
         object->type == kTypeObject) {
    BiSymbol* classSymbol = ContainerOf(object);
    if (!classSymbol || FindMemberInBases(classSymbol, member->symbol->name)) break;
    BiSymbol* defaultMember = FindDefaultMember(classSymbol, true);
    if (!defaultMember) break;
    // With no arguments and valueContext false, ApplyDefaultMember returns the result as it is, so
    // each round advances by exactly one default member.
    object = AccessMemberByName(object, defaultMember, member, nullptr, false);
  }
  return object;
}

ParseNode* RecordAt(ParseNode* record, BiSymbol* field) {
  int32_t offset = static_cast<int32_t>(field->kindWords.typeMember.offset);
  // Nested fields fold into one node: for r.a.b with a at offset 8 and b at offset 4, memberOffset
  // grows by 8 and then by 4, 12 in all, and memberSymbol ends as b. Any other record expression
  // is wrapped in an indirect load, which later fields can fold into in turn.
  if (IsVariableLike(record)) {
    record->memberSymbol = field;
    record->memberOffset += offset;
    record->type = field->typeCode;
    return record;
  }
  ParseNode* value = NewNode(kOpFamilyLoadIndirect, nullptr, 1, {record});
  value->symbol = field;
  value->memberOffset = offset;
  value->type = field->typeCode;
  return value;
}

ParseNode* VariableMember(ParseNode* object, TokenRecord* token, ParseNode* arguments,
                          TokenRecord* openParen) {
  BiSymbol* member = token->symbol;
  if (member->typeCode == kTypeArray && arguments)
    return BuildArrayElement(object, token, arguments);
  // Empty parentheses after an array stand for the whole array; after anything else they are an
  // error. Arguments still present at the next test belong to a member that is not an array, since
  // arrays with subscripts have already returned.
  if (openParen && !arguments && member->typeCode != kTypeArray)
    ErrorAtToken(openParen, kUnexpected, TokenName(openParen));
  if (arguments) ErrorAtToken(token, kArrayNameExpected);
  LastReferencedVariable = member;
  if (member->kind == kSymbolTypeMember) return RecordAt(object, member);
  // A field kept in the instance is loaded from an address made of the object, any base parts on
  // the way and the field's offset.
  if (member->storageClass == kStorageMember) {
    ParseNode* field = NewNode(kOpFamilyLoadIndirect, nullptr, 1,
                               {BuildMemberFieldAddress(object, member, &token->position)});
    field->symbol = member;
    field->type = member->typeCode;
    field->position = token->position;
    return field;
  }
  // This variable has storage of its own. The object served only to find it, so its tree is freed
  // and a plain variable read takes its place.
  FreeNode(object, true);
  return NewVariableNodeFromToken(token);
}

// An external routine whose parameters may all be left out is called when
// named alone.
bool CallableWithoutArguments(const BiSymbol* procedure) {
  // One parameter that is neither optional nor flagged as a stored value rules the routine out; an
  // empty parameter list passes.
  if (!(procedure->flags & kFlagExternal)) return false;
  for (const BiSymbol* parameter = procedure->kindWords.procedure.parameters; parameter;
       parameter = parameter->sibling) {
    if (!(parameter->flags & (kFlagOptional | kFlagStoredValue))) return false;
  }
  return true;
}

ParseNode* ProcedureMember(ParseNode* object, TokenRecord* token, ParseNode* arguments,
                           TokenRecord* openParen) {
  BiSymbol* procedure = token->symbol;
  ParseNode* node = NewVariableNodeFromToken(token);
  // A procedure without a result gets no call node here. The node just carries the object in
  // value.address and the arguments in its attached list.
  if (procedure->typeCode == kTypeNone) {
    node->value.address = object;
    AttachSubArguments(node, arguments);
    return node;
  }
  // This has to come before the parentheses test, because a member known by name only may be
  // called without them.
  if (procedure->flags & kFlagDeclaredOnly) return BuildCall(node, arguments, false, false, object);
  if (!openParen && !arguments) {
    // Inside a function its own name means its return value, not a recursive call, so the object
    // is not needed. It may already be null, for a library routine.
    if (procedure == CurrentProcedure()) {
      if (object) FreeNode(object, true);
      return node;
    }
    if (!CallableWithoutArguments(procedure)) ErrorAtToken(token, kMissingParentheses);
  }
  return BuildCall(node, arguments, false, false, object);
}

ParseNode* MemberByKind(ParseNode* object, TokenRecord* token, ParseNode* arguments,
                        TokenRecord* openParen) {
  BiSymbol* member = token->symbol;
  switch (member->kind) {
    case kSymbolVariable:
    case kSymbolTypeMember:
      return VariableMember(object, token, arguments, openParen);
    case kSymbolProperty: {
      const PropertyWords& words = member->kindWords.property;
      // Inside its own Get, the property's name stands for the value being returned. The null test
      // matters at module level, where CurrentProcedure is NULL and would otherwise equal a
      // missing Get.
      if (words.getAccessor && words.getAccessor == CurrentProcedure()) {
        FreeNode(object, true);
        return NewVariableNode(words.getAccessor, &token->position);
      }
      if (!words.getAccessor && !words.letAccessor && !words.setAccessor)
        ErrorAtToken(token, kPropertyNotAccessible, NameOf(token));
      return BuildPropertyRead(token, object, nullptr, arguments);
    }
    case kSymbolProcedure:
    case kSymbolRoutine:
    case kSymbolNative:
      return ProcedureMember(object, token, arguments, openParen);
    default:
      ErrorAtToken(token, kUnexpected, TokenName(token));
  }
}

}  // namespace

namespace expr_internal {

void AttachSubArguments(ParseNode* node, ParseNode* arguments) {
  for (ParseNode* argument = arguments; argument; argument = argument->next)
    argument->flags |= kNodeParenthesised;
  node->attachedList = arguments;
}

bool TakesIndex(const BiSymbol* member) {
  // An object counts as indexable because the index can pass on to its own default member.
  if (member->typeCode == kTypeObject || member->typeCode == kTypeArray) return true;
  switch (member->kind) {
    case kSymbolProperty:
    case kSymbolProcedure:
    case kSymbolRoutine:
    case kSymbolNative:
      return member->kindWords.procedure.parameterCount > 0;
    default:
      return false;
  }
}

// Decides whose arguments these are. In obj(2), with obj a variable of a class whose default
// member takes an index, the 2 belongs to that default member: the list is returned for
// ApplyDefaultMember and *arguments becomes null. A null return leaves the arguments with the
// symbol itself, as for a function or a property that has parameters of its own.
ParseNode* TakeDefaultMemberArguments(TokenRecord* token, BiSymbol* symbol, ParseNode** arguments) {
  if (!*arguments || symbol->typeCode != kTypeObject) return nullptr;
  bool holdsObject =
      symbol->kind == kSymbolVariable || symbol->kind == kSymbolTypeMember ||
      (symbol->kind == kSymbolProperty && symbol->kindWords.property.parameterCount == 0);
  BiSymbol* classSymbol = ClassOfValue(symbol);
  if (!holdsObject || !classSymbol) return nullptr;
  BiSymbol* defaultMember = FindDefaultMember(classSymbol, true);
  if (!defaultMember || !TakesIndex(defaultMember)) ErrorAtToken(token, kObjectNotAnArray);
  ParseNode* deferred = *arguments;
  *arguments = nullptr;
  return deferred;
}

void RecordReferencedVariable(ParseNode* node, BiSymbol* symbol, bool valueContext) {
  bool heldValue =
      node->type == kTypeObject || node->type == kTypeUserType || node->type == kTypeVariant;
  // A plain scalar read for its value leaves LastReferencedVariable unchanged.
  if (heldValue || !valueContext) LastReferencedVariable = symbol;
  // A property without a Get has no type of its own: its read took the type
  // of its Let or Set value.
  if (symbol->typeCode != 0 || symbol->kind == kSymbolProperty) return;
  // The symbol is changed along with the node, so later references to it start out as an Object.
  symbol->typeCode = kTypeObject;
  symbol->typeSymbol = PredefinedTypeSymbol(kTypeObject);
  symbol->size = TypeSize(kTypeObject);
  node->type = kTypeObject;
}

ParseNode* AccessMemberByName(ParseNode* object, BiSymbol* member, TokenRecord* token,
                              ParseNode* arguments, bool valueContext) {
  // The temporary token borrows the position of the original one, so that errors point at the
  // source text. It is freed once the tree is built, so nothing in the result may keep a pointer
  // to it.
  TokenRecord* name = NewIdentifierToken(member->name, 0);
  name->symbol = member;
  name->position = token->position;
  ParseNode* result = BuildMemberAccess(object, name, arguments, nullptr, valueContext);
  FreeToken(name);
  return result;
}

}  // namespace expr_internal

ParseNode* BuildMemberAccess(ParseNode* object, TokenRecord* member, ParseNode* arguments,
                             TokenRecord* openParen, bool valueContext) {
  // Arguments already attached to the token count only when the caller passes none; the token lets
  // go of the list because the tree takes it over.
  if (!arguments && member->nodeList) {
    arguments = member->nodeList;
    member->nodeList = nullptr;
  }
  // The scanner resolved the word after the dot as a plain name, which may
  // be a variable or procedure of the same name; an object's member is
  // found by name in its class below.
  if (object->type == kTypeObject || object->type == kTypeVariant) member->symbol = nullptr;
  object = ApplyDefaultsForMember(object, member);
  BiSymbol* objectSymbol = object->symbol;
  // An untyped native known by name only must yield an object if a member is taken from it, so
  // both the symbol and this node are typed that way.
  if (objectSymbol && objectSymbol->typeCode == 0 && objectSymbol->kind == kSymbolNative &&
      (objectSymbol->flags & kFlagDeclaredOnly)) {
    objectSymbol->typeCode = kTypeObject;
    object->type = kTypeObject;
  }
  if (object->type == kTypeArray) ErrorAtNode(object, kIndexExpected);
  BiSymbol* container = ContainerOf(object);
  int32_t containerType = ContainerType(object, container);
  if (containerType != kTypeUserType && containerType != kTypeObject &&
      containerType != kTypeVariant)
    ErrorAtNode(object, kObjectExpected);
  if (containerType == kTypeObject && member->symbol) {
    CheckPrivateAccess(member);
  } else if (!member->symbol || containerType == kTypeUserType) {
    // A Type's field is found by name: the scanner may have resolved the
    // word to some other symbol of that name.
    ResolveMember(member, container, containerType);
    // A member found through a default member is reached through it.
    if (containerType == kTypeObject) object = ApplyDefaultsForMember(object, member);
    // A member the scanner did not know is checked once found.
    if (containerType == kTypeObject && member->symbol) CheckPrivateAccess(member);
  }
  BiSymbol* symbol = member->symbol;
  ParseNode* deferred = TakeDefaultMemberArguments(member, symbol, &arguments);
  // A routine from a library is called without an object, so ProcedureMember receives null for it.
  if (symbol->kind == kSymbolRoutine && symbol->kindWords.routine.libraryName) {
    FreeNode(object, true);
    object = nullptr;
  }
  // Once the arguments are deferred, the parenthesis must be hidden too: VariableMember would see
  // an opening parenthesis with no arguments and reject it as unexpected.
  ParseNode* node = MemberByKind(object, member, arguments, deferred ? nullptr : openParen);
  CheckExpressionDepth(node);
  RecordReferencedVariable(node, symbol, valueContext);
  return ApplyDefaultMember(node, member, symbol, deferred, valueContext);
}

ParseNode* BuildPropertyRead(TokenRecord* token, ParseNode* object, BiSymbol* objectSymbol,
                             ParseNode* arguments) {
  BiSymbol* property = token->symbol;
  const PropertyWords& words = property->kindWords.property;
  // Falling back to Let and then Set lets a property that can only be written still yield a node.
  // Callers must have ruled out a property with no accessor at all.
  BiSymbol* accessor = words.getAccessor   ? words.getAccessor
                       : words.letAccessor ? words.letAccessor
                                           : words.setAccessor;
  if (!accessor) Fault(__LINE__);
  if (!object && objectSymbol) object = NewVariableNode(objectSymbol, &token->position);
  bool external = accessor->kind == kSymbolNative;
  ParseNode* target;
  if (external) {
    if (!object) Fault(__LINE__);
    if (object->type == kTypeVariant) {
      ParseNode* unwrapped = NewNode(kOpUnwrapObject, nullptr, 1, {object});
      unwrapped->type = kTypeObject;
      object = unwrapped;
    }
    target = NewNode(kOpGeneralCall, &token->position, 1,
                     {BuildInstanceAccess(object, accessor, &token->position)});
    target->symbol = accessor;
    target->type = accessor->typeCode;
    // The object is now a child of the target; clearing it keeps BuildCall from being given it a
    // second time.
    object = nullptr;
  } else {
    target = NewVariableNode(accessor, &token->position);
  }
  int32_t valueType = 0;
  // Without a Get the type comes from the parameters, and the last one not flagged as a stored
  // value wins: an unflagged Integer index followed by an unflagged Double gives Double.
  if (accessor != words.getAccessor) {
    for (const BiSymbol* parameter = accessor->kindWords.procedure.parameters; parameter;
         parameter = parameter->sibling)
      if (!(parameter->flags & kFlagStoredValue)) valueType = parameter->typeCode;
  }
  ParseNode* call = BuildCall(target, arguments, false, false, object);
  if (accessor->typeCode == kTypeCString) {
    call->type = kTypeString;
    call->flags |= kNodeNulTerminated;
  } else if (accessor->typeCode == kTypeAddress) {
    bool controls = objectSymbol && IsComponentClass(ClassOfValue(objectSymbol));
    TokenRecord* typeName = NewTypeNameToken(token->position, controls);
    // The accessor itself is rewritten, so later reads through it find kTypeObject and skip this
    // lookup.
    accessor->typeCode = kTypeObject;
    accessor->typeSymbol = typeName->symbol;
    FreeToken(typeName);
    call->type = kTypeObject;
  } else if (accessor != words.getAccessor) {
    call->type = valueType;
  }
  // The call names the property and not the accessor chosen above, so code that asks for the
  // value's symbol, such as TypeLateBoundValue, sees the property.
  call->symbol = property;
  // A member of a bound registry class has no entry of its own: it is
  // bound to the object's class when the call runs.
  if (external && accessor->kindWords.native.entry)
    SetCallNativeEntry(call, accessor->kindWords.native.entry);
  call->flags |= kNodeLateBound;
  return call;
}

ParseNode* TypeLateBoundValue(ParseNode* node, int32_t type) {
  const BiSymbol* symbol = ValueSymbolOf(node);
  if (!symbol || (symbol->kind != kSymbolNative && symbol->kind != kSymbolProperty)) return node;
  if (!symbol->parent || symbol->parent->kind != kSymbolType) return node;
  bool declaredOnly = symbol->flags & kFlagDeclaredOnly;
  // A member known by name only takes the type the value is wanted in,
  // whatever an earlier use typed it: what the call gives is seen at run
  // time.
  bool externalObject =
      !declaredOnly && (symbol->flags & kFlagExternal) && node->type == kTypeObject;
  if (!declaredOnly && !externalObject) return node;
  // An external member already typed as an object goes through a real conversion. A member known
  // by name only is merely relabelled below, with its value cell cleared so that nothing kept for
  // the old type is read as the new one.
  if (externalObject) {
    ParseNode* converted = CoerceNode(type, node, false);
    converted->flags |= kNodeLateBound;
    return converted;
  }
  node->type = type;
  node->flags |= kNodeLateBound;
  std::memset(&node->value, 0, sizeof node->value);
  return node;
}
