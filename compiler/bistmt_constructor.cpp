/*
 * Builds the statements that run ahead of a constructor's own code and the calls written as base
 * initializers. The prologue is one chain growing from a head node: the instance is allocated
 * first, because control arrays, base parts and members are all reached through Me; then come the
 * control arrays, the bases and last the members' initial values. Base initializers are built one
 * by one as calls, then matched to the class's base entries when the prologue is made; a base
 * without a written initializer gets a default construction.
 */
#include <algorithm>
#include <vector>

#include "compiler/bicompiler.h"
#include "compiler/biparse.h"
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bibaseclass.h"
#include "symbols/biclass.h"
#include "symbols/biinitializer.h"
#include "symbols/bimodulename.h"
#include "symbols/biresolveclass.h"
#include "symbols/builtin_slots.h"

// The prologue of a class's constructor: the new instance, its control
// arrays, its base parts and the members that have initial values; and
// the base-class initializers written in a constructor's head.

using namespace stmt_internal;

namespace {

// The class whose code a procedure is: its parent class, or the class of
// its class module.
BiSymbol* OwningClass(const BiSymbol* procedure) {
  // A procedure in a plain module has a parent but no class, and the result is null just as for
  // one without a parent.
  BiSymbol* parent = procedure->parent;
  if (!parent) return nullptr;
  if (parent->kind == kSymbolType) return parent;
  if (parent->kind == kSymbolModule && parent->typeCode == kTypeObject) return parent->typeSymbol;
  return nullptr;
}

// The class an initializer call makes: the class the called constructor
// belongs to.
BiSymbol* ClassOfInitializer(const ParseNode* call) {
  BiSymbol* symbol = call->symbol;
  if (!symbol) return nullptr;
  // The call may carry the class itself, as the node from ZeroedInstance does, instead of a
  // constructor.
  if (symbol->kind == kSymbolType) return symbol;
  if (BiSymbol* owner = OwningClass(symbol)) return owner;
  return symbol->typeSymbol;
}

// A zero-filled instance of the class's size (the allocation behind New).
ParseNode* ZeroedInstance(BiSymbol* classSymbol, ParseNode* variable,
                          const BiSourcePosition& position) {
  // The size comes from the class symbol at this moment, so the class layout has to be complete
  // before the call is built.
  ParseNode* size = NewInt32Constant(
      static_cast<int32_t>(classSymbol->kindWords.type.instanceSize), &position);
  ParseNode* call = NewBuiltInCall(static_cast<int32_t>(BuiltInSlot::New),
                                                  kTypeObject, &position, {variable, size});
  call->symbol = classSymbol;
  return call;
}

ParseNode* MeNode(BiSymbol* me, const BiSourcePosition& position) {
  return NewVariableNode(me, &position);
}

// The base part of "me" whose reference the instance holds at the entry's
// offset.
ParseNode* BasePart(BiSymbol* me, BaseClassEntry* entry, const BiSourcePosition& position) {
  // Me is loaded, the entry's offset is added as an address conversion, and the load through that
  // address gives an object reference typed as the base class. The node serves as the target of
  // the Set statements in BuildBaseInitializers.
  ParseNode* instance = BuildInstanceAccess(MeNode(me, position), nullptr, &position);
  ParseNode* address = NewNode(kNodeConversion, &position, 1, {instance});
  address->type = kTypeAddress;
  address->value.longValue = entry->offset;
  ParseNode* part = NewNode(kOpFamilyLoadIndirect, &position, 1, {address});
  part->symbol = entry->baseClass;
  part->type = kTypeObject;
  part->flags |= kNodeBasePart;
  return part;
}

// The default construction of a base, tried in this order: a registry class through its class
// object, a class with a constructor by a call without arguments, and any other class as a bare
// zeroed instance.
ParseNode* ConstructorCall(BiSymbol* classSymbol, const BiSourcePosition& position) {
  if (classSymbol->flags & kFlagExternal) return NewRegistryObject(classSymbol, nullptr, &position);
  BiSymbol* constructor = classSymbol->kindWords.type.constructor;
  if (constructor)
    return BuildCall(NewVariableNode(constructor, &position), nullptr, false, true, nullptr);
  return ZeroedInstance(classSymbol, NewNothingNode(&position), position);
}

bool IsIndexedEventSourceArray(const BiSymbol* member) {
  // Both flags must be set; an array with just one of them gets no control array set up.
  constexpr uint32_t kBoth = kFlagAutoFormVariable | kFlagGlue28;
  return member->typeCode == kTypeArray && (member->flags & kBoth) == kBoth;
}

// The members with initial values: arrays get their declared bounds,
// anything else the value of its initializer.
ParseNode* InitializeMembers(BiSymbol* classSymbol, BiSymbol* me,
                             const BiSourcePosition& position) {
  ParseNode* chain = nullptr;
  for (BiSymbol* member = classSymbol->kindWords.type.memberVariables; member;
       member = member->sibling) {
    // A dynamic array has no declared bounds to apply, so it is passed over even if it has an
    // initializer.
    if (!HasCompiledInitializer(member) || (member->flags & kFlagDynamicArray)) continue;
    ParseNode* address = BuildMemberFieldAddress(MeNode(me, position), member, &position);
    ParseNode* field = NewNode(kOpFamilyLoadIndirect, &position, 1, {address});
    field->type = member->typeCode;
    field->symbol = member;
    if (member->typeCode == kTypeArray) {
      // The last argument makes BuildReDim use the declared bounds as constants and keep the
      // dimension list. A dimension with lower bound 1 and 10 elements yields the children 10 and
      // 1, upper bound first.
      chain = Chain({chain, BuildReDim(false, field, true)});
      continue;
    }
    // The initial value is computed by a compiled procedure of its own, called without arguments,
    // and its result type becomes the type of the call.
    BiSymbol* initializer = member->kindWords.variable.initializer;
    ParseNode* call = NewNode(kOpCallProcedure, &position, 0);
    call->symbol = initializer;
    call->type = initializer->typeCode;
    chain = Chain({chain, BuildSetStatement(field, call)});
  }
  return chain;
}

}  // namespace

namespace stmt_internal {

bool IsClassConstructor(const BiSymbol* procedure) {
  const BiSymbol* classSymbol = OwningClass(procedure);
  // An event can stand in the constructor field's place as well, so the flag is tested besides the
  // identity.
  return classSymbol && classSymbol->kindWords.type.constructor == procedure &&
         !(procedure->flags & kFlagEventOrParameterList);
}

ParseNode* BuildConstructorPrologue(BiSymbol* procedure, ParseNode* head,
                                    const BiSourcePosition& position) {
  BiSymbol* classSymbol = OwningClass(procedure);
  BiSymbol* me = FindOwnMe();
  if (!classSymbol || !me) Fault(__LINE__);
  ParseNode* instance = ZeroedInstance(classSymbol, MeNode(me, position), position);
  // The instance is assigned to the procedure's own name, which is how the constructor returns it.
  // The result of Chain is dropped here and below, so head must not be null: it is what keeps hold
  // of the nodes added.
  Chain({head, BuildSetStatement(NewVariableNode(procedure, &position), instance)});
  for (BiSymbol* member = classSymbol->kindWords.type.memberVariables; member;
       member = member->sibling) {
    if (!IsIndexedEventSourceArray(member)) continue;
    ParseNode* address = BuildMemberFieldAddress(MeNode(me, position), member, &position);
    ParseNode* controls = NewNode(kOpInitControlArray, &position, 1, {address});
    controls->symbol = member;
    controls->type = kTypeNone;
    Chain({head, controls});
  }
  // Bases come before members, so that a member's initializer runs when the base parts are already
  // in place.
  BuildBaseInitializers(procedure, me, position, head);
  return Chain({head, InitializeMembers(classSymbol, me, position)});
}

}  // namespace stmt_internal

void BuildBaseInitializers(BiSymbol* procedure, BiSymbol* me, const BiSourcePosition& position,
                           ParseNode* head) {
  BiSymbol* classSymbol = OwningClass(procedure);
  if (!classSymbol) Fault(__LINE__);
  std::vector<BaseClassEntry*> initialized;
  for (ParseNode* call = TakeConstructorInitializers(procedure); call;) {
    // The link is saved and cut before the call is chained to head; otherwise the remaining
    // initializers would be carried along with it.
    ParseNode* next = call->next;
    call->next = nullptr;
    call->previousStatement = nullptr;
    BiSymbol* base = ClassOfInitializer(call);
    BaseClassEntry* entry = base ? AddBaseClass(classSymbol, base, false, nullptr) : nullptr;
    if (!entry)
      ErrorAtNode(call, kNotABaseClass, base ? base->name : "", classSymbol->name);
    // Entries are compared by address, so two initializers that lead to the same base are caught
    // however each was written.
    if (std::find(initialized.begin(), initialized.end(), entry) != initialized.end())
      ErrorAtNode(call, kBaseAlreadyInitialized);
    initialized.push_back(entry);
    Chain({head, BuildSetStatement(BasePart(me, entry, position), call)});
    call = next;
  }
  // The bases left over follow in list order, after the written ones in written order. With bases
  // A, B, C and an initializer for C alone, the order is C, A, B.
  for (BaseClassEntry* entry = classSymbol->bases; entry; entry = entry->next) {
    if (!entry->baseClass ||
        std::find(initialized.begin(), initialized.end(), entry) != initialized.end())
      continue;
    ParseNode* call = ConstructorCall(entry->baseClass, position);
    Chain({head, BuildSetStatement(BasePart(me, entry, position), call)});
  }
}

ParseNode* BuildClassInitializerCall(TokenRecord* classToken, ParseNode* arguments) {
  BiSymbol* symbol = classToken->symbol;
  // A type-name token carries its type; an identifier its name.
  const char* written = classToken->code == kTokenIdentifier && classToken->payload.cString
                            ? classToken->payload.cString
                            : "";
  const char* name = symbol ? symbol->name : written;
  // The name is looked up only if the token brought no symbol and has some text; with neither, the
  // next test reports the class as undefined.
  if (!symbol && *name) symbol = LookupClass(name, nullptr, false, nullptr);
  if (!symbol || (symbol->kind != kSymbolType && symbol->typeCode != kTypeObject))
    ErrorAtToken(classToken, kClassNotDefined, name);
  BiSymbol* classSymbol = symbol->kind == kSymbolType ? symbol : ClassOfValue(symbol);
  if (!classSymbol) ErrorAtToken(classToken, kClassNotDefined, name);
  // A form class is fetched again by its name, and the constructor is then read from the symbol
  // found there.
  if (IsObjectType(classSymbol) && IsFormClass(classSymbol)) {
    classSymbol = GetClassByName(classSymbol->name, false, true);
    if (!classSymbol) ErrorAtToken(classToken, kClassNotDefined, name);
  }
  BiSymbol* constructor = classSymbol->kindWords.type.constructor;
  // A registry base is made through its class object, as New makes one.
  const bool registry = classSymbol->flags & kFlagExternal;
  if (!constructor || registry) {
    // During pre-declaration a class without a usable constructor is no error yet: the arguments
    // are freed here, since no call takes them over, and the caller gets null.
    if (ParseContext.preDeclaration) {
      FreeParseNodeList(arguments);
      return nullptr;
    }
    if (registry) return NewRegistryObject(classSymbol, arguments, &classToken->position);
    ErrorAtToken(classToken, kNoConstructor, classSymbol->name);
  }
  return BuildCall(NewVariableNode(constructor, &classToken->position), arguments, false, true,
                   nullptr);
}
