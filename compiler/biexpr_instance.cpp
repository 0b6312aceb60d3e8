#include <vector>

#include "compiler/biexpr.h"
#include "compiler/biexpr_internal.h"
#include "compiler/binodekinds.h"
#include "symbols/bibaseclass.h"
#include "symbols/biclass.h"
#include "symbols/biclassmember.h"
#include "symbols/biclasswalk.h"

// Object instances: the instance data of an object value, the base parts
// it reaches by reference, and the object a call was applied to.

using namespace expr_internal;

namespace {

// The address of the base part whose reference the instance holds at the
// offset, read as an object of the base class.
ParseNode* BasePart(ParseNode* object, BaseClassEntry* entry) {
  ParseNode* address = NewNode(kNodeConversion, nullptr, 1, {object});
  address->type = kTypeAddress;
  address->value.longValue = entry->offset;
  ParseNode* part = NewNode(kOpFamilyLoadIndirect, nullptr, 1, {address});
  part->symbol = entry->baseClass;
  part->type = kTypeObject;
  part->flags |= kNodeBasePart;
  return part;
}

// The entry of the class's base-class list whose class has the member (at
// any depth of its own bases).
BaseClassEntry* BaseHolding(BiSymbol* classSymbol, const BiSymbol* member) {
  for (BaseClassEntry* entry = classSymbol->bases; entry; entry = entry->next) {
    if (!entry->baseClass) continue;
    BiSymbol* found = FindMemberInBases(entry->baseClass, member->name);
    if (found == member) return entry;
  }
  return nullptr;
}

bool HoldsOwnMember(BiSymbol* classSymbol, const BiSymbol* member) {
  BiSymbol* foundIn = nullptr;
  return FindMember(classSymbol, member->name, false, false, &foundIn) == member;
}

// The path of base-class entries from the class down to the target, at
// any depth.
bool BasePathIn(BiSymbol* classSymbol, BiSymbol* target, ClassWalk& walk,
                std::vector<BaseClassEntry*>& path) {
  if (!walk.Enter(classSymbol)) return false;
  for (BaseClassEntry* entry = classSymbol->bases; entry; entry = entry->next) {
    if (!entry->baseClass) continue;
    path.push_back(entry);
    if (entry->baseClass == target || BasePathIn(entry->baseClass, target, walk, path))
      return true;
    path.pop_back();
  }
  return false;
}

bool FindBasePath(BiSymbol* classSymbol, BiSymbol* target, std::vector<BaseClassEntry*>& path) {
  ClassWalk walk;
  return BasePathIn(classSymbol, target, walk, path);
}

// The class of an object value: a class symbol (an instance, a base part,
// a new instance) is its own class, anything else the class of its type.
BiSymbol* ObjectClass(BiSymbol* symbol) {
  const bool ownClass =
      IsClassSymbol(symbol) && !(symbol->flags & kFlagAliasType) && !IsObjectType(symbol);
  return ownClass ? symbol : ClassOfValue(symbol);
}

// The object expression a base-part access or an instance node wraps.
// A base-part access, an address conversion or an instance node around an
// object reference.
bool WrapsObject(const ParseNode* node) {
  bool basePart = node->kind == kOpFamilyLoadIndirect && (node->flags & kNodeBasePart);
  bool address = node->kind == kNodeConversion && node->type == kTypeAddress;
  return basePart || address || node->kind == kOpMemberObject;
}

ParseNode* UnwrapObject(ParseNode* node) {
  for (;;) {
    if (!WrapsObject(node)) return node;
    ParseNode* inner = node->children[0];
    node->childCount = 0;
    FreeNode(node, false);
    node = inner;
  }
}

}  // namespace

ParseNode* BuildInstanceAccess(ParseNode* object, BiSymbol* member,
                               const BiSourcePosition* position) {
  BiSymbol* classSymbol = ClassOfValue(ValueSymbolOf(object));
  if (IsFormLikeValue(ValueSymbolOf(object)) && object->kind == kNodeVariableRead &&
      object->type == kTypeObject)
    object = MakeReferenceNode(object, nullptr);
  // An accessor is found in its class as its property.
  if (member && member->parent && member->parent->kind == kSymbolProperty) member = member->parent;
  ParseNode* instance = NewNode(kOpMemberObject, position, 1, {object});
  instance->symbol = classSymbol;
  instance->type = kTypeObject;
  ClassWalk walk;
  while (classSymbol && member && walk.Enter(classSymbol) && !HoldsOwnMember(classSymbol, member)) {
    BaseClassEntry* entry = BaseHolding(classSymbol, member);
    if (!entry) break;
    instance = BasePart(instance, entry);
    classSymbol = entry->baseClass;
  }
  return instance;
}

ParseNode* BuildMemberFieldAddress(ParseNode* object, BiSymbol* member,
                                   const BiSourcePosition* position) {
  ParseNode* address =
      NewNode(kNodeConversion, position, 1, {BuildInstanceAccess(object, member, position)});
  address->type = kTypeAddress;
  address->value.longValue = static_cast<int32_t>(member->kindWords.variable.offset);
  return address;
}

ParseNode* ConvertToBaseClass(ParseNode* object, BiSymbol* target,
                              const BiSourcePosition* position) {
  BiSymbol* symbol = ValueSymbolOf(object);
  BiSymbol* classSymbol = ObjectClass(symbol);
  if (!symbol || !classSymbol || !target || classSymbol == target ||
      (classSymbol->flags & kFlagExternal))
    return object;
  std::vector<BaseClassEntry*> path;
  bool ownBase = !IsObjectType(target) && FindBasePath(classSymbol, target, path);
  if (!ownBase && (target->flags & kFlagExternal)) {
    BaseClassEntry* external = FindBaseClass(classSymbol, target);
    if (!external) return object;
    if (!FindBasePath(classSymbol, external->baseClass, path)) Fault(__LINE__);
  }
  if (path.empty()) return object;
  for (BaseClassEntry* entry : path) {
    object = BasePart(object, entry);
    object->position = *position;
  }
  return object;
}

const ParseNode* DefaultMemberObject(const ParseNode* call) {
  if (call->childCount == 0 || !call->children[call->childCount - 1]) Fault(__LINE__);
  const ParseNode* object = call->children[call->childCount - 1];
  while (WrapsObject(object)) object = object->children[0];
  return object;
}

ParseNode* ReduceToObject(ParseNode* call, ParseNode** chain) {
  if (call->childCount == 0 || !call->children[call->childCount - 1]) Fault(__LINE__);
  ChainPlace place = LeaveChain(call, chain);
  ParseNode* object = call->children[call->childCount - 1];
  call->children[call->childCount - 1] = nullptr;
  --call->childCount;
  FreeNode(call, true);
  object = UnwrapObject(object);
  if (object->kind == kNodeVariableAddress || object->kind == kOpElementAddress) {
    object->kind = object->kind == kNodeVariableAddress ? kNodeVariableRead : kOpLoadElement;
    object->type = kTypeObject;
  }
  EnterChain(place, object);
  return object;
}
