#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "symbols/bibaseclass.h"
#include "symbols/biclass.h"
#include "symbols/bidestroy_internal.h"
#include "symbols/bipredef.h"
#include "symbols/bitypes.h"
#include "symbols/zinterp_preload.h"

namespace {

void FreeBaseClassList(BiSymbol* classSymbol) {
  const ZuEngineServices& services = ZuGetEngineServices();
  while (BaseClassEntry* entry = classSymbol->bases) {
    classSymbol->bases = entry->next;
    if (entry->expression && services.freeParseTree) services.freeParseTree(entry->expression);
    ZuFree(entry);
  }
}

// Takes a list off its word first: each member would otherwise take itself
// out of the list being walked.
void DestroyMemberList(BiSymbol*& list) {
  BiSymbol* first = list;
  list = nullptr;
  DestroySymbolChain(first);
}

void DestroyMember(BiSymbol*& member) {
  BiSymbol* symbol = member;
  member = nullptr;
  DestroySymbol(symbol);
}

bool UsesType(const BiSymbol* variable, const BiSymbol* type) {
  return variable->kind == kSymbolVariable && variable->typeSymbol == type &&
         (variable->storageClass == kStoragePublic || variable->storageClass == kStorageModule) &&
         !(variable->flags & kFlagExternal) && variable->kindWords.variable.storage;
}

// Module and public variables of the type lose their values and storage and
// become untyped, so nothing reaches the type through them.
void DetachTypeUsers(BiSymbol* type) {
  for (BiSymbol* head : SymbolNameTables().others) {
    for (BiSymbol* variable = head; variable; variable = variable->next) {
      if (!UsesType(variable, type)) continue;
      FreeModuleStorage(variable);
      if (variable->typeCode == kTypeArray) FreeDimensions(variable);
      variable->size = 0;
      variable->typeCode = 0;
      variable->typeSymbol = nullptr;
    }
  }
}

// Used by a symbol other than itself and its own members.
bool HasOutsideUsers(const BiSymbol* type) {
  for (const SymbolLink* link = type->usedBy; link; link = link->next) {
    const BiSymbol* user = link->symbol;
    if (user && user != type && user->parent != type) return true;
  }
  return false;
}

// The type keeps its name, chain link, program, object number and the
// dependency links of its users, and becomes a fresh class deriving from
// Object; a temporary takes over everything else it held and is freed in
// its place. Without memory for the temporary the emptied type is kept as
// it is.
void SwapWithTemporary(BiSymbol* type) {
  auto makeName = ZuGetEngineServices().makeUniqueName;
  char* uniqueName = makeName ? makeName("$Tmp", "$Tmp") : nullptr;
  BiSymbol* temporary = NewSymbol(uniqueName ? uniqueName : "$Tmp", kSymbolType);
  ZuFree(uniqueName);
  if (!temporary) return;
  char* temporaryName = temporary->name;
  *temporary = *type;
  temporary->name = temporaryName;
  temporary->next = nullptr;
  temporary->objectNumber = 0;
  temporary->uses = temporary->usedBy = nullptr;

  BiSymbol fresh{};
  fresh.next = type->next;
  fresh.name = type->name;
  fresh.program = type->program;
  fresh.objectNumber = type->objectNumber;
  fresh.uses = type->uses;
  fresh.usedBy = type->usedBy;
  fresh.kind = kSymbolType;
  fresh.typeCode = kTypeObject;
  fresh.size = kPointerLayout.size;
  fresh.kindWords.type.alignment = kPointerLayout.alignment;
  fresh.typeSymbol = PredefinedTypeSymbol(kTypeObject);
  *type = fresh;
  FreeSymbolRecord(temporary);
}

}  // namespace

void DestroyClassMembers(BiSymbol* classSymbol) {
  FreeBaseClassList(classSymbol);
  TypeWords& words = classSymbol->kindWords.type;
  DestroyMemberList(words.memberVariables);
  DestroyMemberList(words.methods);
  DestroyMemberList(words.events);
  DestroyMemberList(words.properties);
  DestroyMember(words.constructor);
  DestroyMember(words.destructor);
  if (classSymbol->registryBinding) {
    if (auto unbind = ZuGetEngineServices().unbindRegistrySymbol) unbind(classSymbol);
    classSymbol->registryBinding = nullptr;
  }
}

// Users are detached first: clearing their values needs the type's
// members and, for objects, its class, both still whole.
bool DestroyTypeContents(BiSymbol* type) {
  const bool teardown = TypeTeardownActive();
  if (!teardown) DetachTypeUsers(type);
  if (type->typeCode == kTypeUserType) {
    DestroyMemberList(type->kindWords.type.typeMembers);
  } else if (IsClassSymbol(type)) {
    DestroyClassMembers(type);
    if (auto release = ZuGetEngineServices().releaseObjectRefs) release(type);
  } else if (type->typeCode == kTypeArray) {
    FreeDimensions(type);
  }
  // The registry's type mapping remembers the types it declared by name;
  // it must not keep one that goes.
  const bool remembered = teardown || type->registryClass;
  if (remembered) {
    if (auto forget = ZuGetEngineServices().forgetTypeName) forget(type->name);
  }
  if (teardown) {
    RemoveDependencyLinks(type);
    return true;
  }
  if (PreloadPassActive() && HasOutsideUsers(type)) {
    SwapWithTemporary(type);
    return false;
  }
  RemoveDependencyLinks(type);
  return true;
}
