/*
 * Looks names up in classes and adds the symbols that the registry or late binding supplies. A
 * search goes through the class's own lists, then the registry import, then the base classes depth
 * first; FindMember can repeat all of that on the class of the default member. New properties and
 * events go to the front of the class's own lists, so the next search finds them without asking
 * the registry. Import relies on this: the registry reports only success, and the lists are
 * searched again for the symbol itself.
 */
#include "symbols/biclassmember.h"

#include <cstring>

#include "foundation/zuerror.h"
#include "symbols/biclass.h"
#include "symbols/biclasswalk.h"
#include "symbols/biprocdecl.h"
#include "symbols/biregistry.h"
#include "symbols/biresolveclass.h"
#include "symbols/birestorebinding.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "symbols/zwbi_options.h"

namespace {

constexpr const char* kSourceName = "biclassmember";
constexpr const char* kLateBoundClassName = "$VariantTmpClass";

// The first match wins, and PushNewMember adds at the front, so of two members with equal names in
// one list the newer one is found.
BiSymbol* FindInList(BiSymbol* first, const char* name) {
  for (BiSymbol* member = first; member; member = member->sibling)
    if (NamesEqual(member->name, name)) return member;
  return nullptr;
}

// The members the class itself declares, in search order.
BiSymbol* OwnMember(BiSymbol* classSymbol, const char* name) {
  const TypeWords& words = classSymbol->kindWords.type;
  if (BiSymbol* member = FindInList(words.memberVariables, name)) return member;
  if (BiSymbol* member = FindInList(words.properties, name)) return member;
  if (BiSymbol* member = FindInList(words.methods, name)) return member;
  BiSymbol* destructor = words.destructor;
  // The destructor hangs on its own pointer outside the lists, so it needs its own test. Both
  // names must match: a destructor symbol under another name is not found here.
  if (destructor && NamesEqual(name, "Delete") && NamesEqual(destructor->name, "Delete"))
    return destructor;
  return FindInList(words.events, name);
}

// Has the same signature as OwnMember, so that SearchClass and ImportMember can work with either
// one.
BiSymbol* OwnEvent(BiSymbol* classSymbol, const char* name) {
  return FindInList(classSymbol->kindWords.type.events, name);
}

using OwnSearch = BiSymbol* (*)(BiSymbol* classSymbol, const char* name);

// Asks the class registry for a member of an external class; a member it
// reports as declared must then be there.
BiSymbol* ImportMember(BiSymbol* classSymbol, const char* name, OwnSearch search,
                       BiSymbol** foundIn) {
  if (!(classSymbol->flags & kFlagExternal) || classSymbol->registryBinding == nullptr)
    return nullptr;
  // The registry may redirect this pointer to another class. The second search and foundIn must
  // use that class, not the one asked about; a pointer set to NULL means the class asked about.
  BiSymbol* importedInto = classSymbol;
  if (!RegistryImportClassMember(&importedInto, name)) return nullptr;
  if (importedInto == nullptr) importedInto = classSymbol;
  BiSymbol* member = search(importedInto, name);
  if (member == nullptr) InternalErrorAt(-1, __LINE__, kSourceName);
  if (foundIn) *foundIn = importedInto;
  return member;
}

// Members that the class has not declared yet are imported from the
// registry when importMembers is set; events never are.
BiSymbol* SearchClass(BiSymbol* classSymbol, const char* name, bool searchBases, OwnSearch search,
                      bool importMembers, ClassWalk& walk, BiSymbol** foundIn) {
  // The walk is shared by the whole recursion, so a base class reached by two paths is searched
  // once and a cycle of bases ends.
  if (!walk.Enter(classSymbol)) return nullptr;
  if (BiSymbol* member = search(classSymbol, name)) {
    if (foundIn) *foundIn = classSymbol;
    return member;
  }
  // Import comes before the bases, so a registry member of this class hides a base-class member of
  // the same name.
  if (importMembers) {
    if (BiSymbol* member = ImportMember(classSymbol, name, search, foundIn)) return member;
  }
  if (!searchBases) return nullptr;
  // Depth first in list order: for a class with bases B and C, where B has the base D, the order
  // is B, D, C. An entry without a class is passed over and the later ones still count.
  for (BaseClassEntry* entry = classSymbol->bases; entry; entry = entry->next) {
    if (entry->baseClass == nullptr) continue;
    if (BiSymbol* member =
            SearchClass(entry->baseClass, name, true, search, importMembers, walk, foundIn))
      return member;
  }
  return nullptr;
}

// Compares case exactly, unlike FindInList, so a property that differs only in case is not taken
// for the restored one.
BiSymbol* PropertyOfExactName(BiSymbol* classSymbol, const char* name) {
  for (BiSymbol* property = classSymbol->kindWords.type.properties; property;
       property = property->sibling)
    if (std::strcmp(property->name, name) == 0) return property;
  return nullptr;
}

// The list is passed by reference because the head itself changes. When no symbol can be made, the
// list stays untouched.
BiSymbol* PushNewMember(BiSymbol*& list, const char* name, int32_t kind, BiSymbol* classSymbol) {
  BiSymbol* member = NewSymbol(name, kind);
  if (member == nullptr) return nullptr;
  member->parent = classSymbol;
  member->sibling = list;
  list = member;
  return member;
}

uint32_t FlagIf(int32_t set, uint32_t bit) { return set ? bit : 0; }

}  // namespace

BiSymbol* FindMember(BiSymbol* classSymbol, const char* name, bool searchBases,
                     bool followDefault, BiSymbol** foundIn) {
  // Guards the chain of default members: a default property whose class leads back to a class
  // already tried ends the search. Each class on the chain gets a fresh walk for its bases, so a
  // base searched for one class is searched again for the next. A NULL class fails the first Enter
  // and gives NULL.
  ClassWalk followed;
  for (BiSymbol* current = classSymbol; followed.Enter(current);) {
    ClassWalk walk;
    if (BiSymbol* member =
            SearchClass(current, name, searchBases, OwnMember, true, walk, foundIn))
      return member;
    if (!followDefault) break;
    // Reached only when the class, its registry import and, if asked for, its bases all lack the
    // name, so a default member's class cannot hide a nearer member.
    BiSymbol* defaultMember = FindDefaultMember(current, false);
    BiSymbol* defaultClass = ClassOfValue(defaultMember);
    if (!IsClassSymbol(defaultClass)) break;
    current = defaultClass;
  }
  return nullptr;
}

BiSymbol* FindMemberThroughDefault(BiSymbol* classSymbol, const char* name, bool searchBases,
                                   BiSymbol** foundIn) {
  return FindMember(classSymbol, name, searchBases, true, foundIn);
}

BiSymbol* FindMemberInBases(BiSymbol* classSymbol, const char* name) {
  return FindMember(classSymbol, name, true, false, nullptr);
}

namespace {

// The class itself when it is external, else (with bases) its first
// external base.
BiSymbol* ExternalClassOf(BiSymbol* classSymbol, bool searchBases) {
  if (classSymbol->flags & kFlagExternal) return classSymbol;
  if (!searchBases) return nullptr;
  // Looks at direct bases only and stops at the first entry without a class, where SearchClass
  // would go on to the next entry.
  for (BaseClassEntry* entry = classSymbol->bases; entry && entry->baseClass; entry = entry->next)
    if (entry->baseClass->flags & kFlagExternal) return entry->baseClass;
  return nullptr;
}

}  // namespace

BiSymbol* FindEvent(BiSymbol* classSymbol, const char* name, bool searchBases) {
  ClassWalk walk;
  // Declared events are tried first. Import is off here because the registry's events are handled
  // by the separate query below.
  if (BiSymbol* event = SearchClass(classSymbol, name, searchBases, OwnEvent, false, walk, nullptr))
    return event;
  // An event that the class registry says an external class raises is
  // declared in it.
  BiSymbol* external = classSymbol ? ExternalClassOf(classSymbol, searchBases) : nullptr;
  // The query only tells whether the event exists; the symbol is made by the call after it. Later
  // searches then find it in the event list, which keeps one name from being declared twice by
  // this path.
  if (!external || !RegistryFindEvent(external, name)) return nullptr;
  return DeclareRegistryEvent(name, kTypeNone, external);
}

BiSymbol* DeclareRegistryProperty(const char* name, int32_t typeCode, const char* typeName,
                                  int32_t isDefault, int32_t readOnly, int32_t writeOnly,
                                  int32_t flag15, BiSymbol* classSymbol) {
  // Reusing the restored symbol keeps its place in the list and avoids a second property of the
  // same name. Outside that phase a new one is pushed without looking for an existing one.
  BiSymbol* property =
      BindingRestoredSymbols() ? PropertyOfExactName(classSymbol, name) : nullptr;
  if (property == nullptr) {
    property = PushNewMember(classSymbol->kindWords.type.properties, name, kSymbolProperty,
                             classSymbol);
    if (property == nullptr) return nullptr;
  }
  property->parent = classSymbol;
  property->typeCode = typeCode;
  if (typeCode == kTypeUserType) {
    property->typeSymbol = FindClass(typeName, nullptr, false, false, nullptr);
    // A class that cannot be found leaves the property with size 0 instead of failing the
    // declaration.
    property->size = property->typeSymbol ? property->typeSymbol->size : 0;
  } else {
    property->size = TypeSize(typeCode);
  }
  property->kind = kSymbolProperty;
  // Bits are only added: a reused property keeps the flags it already had, even where the argument
  // for a flag is 0 now.
  property->flags |= FlagIf(isDefault, kFlagDefaultMember) | FlagIf(readOnly, kFlagReadOnly) |
                     FlagIf(writeOnly, kFlagWriteOnly) | FlagIf(flag15, kFlagExpressionTest) |
                     kFlagExternal | kFlagRegistryProperty;
  ResolveParameterType(property, typeCode, typeName);
  return property;
}

BiSymbol* DeclareRegistryIndexedProperty(const char* name, int32_t typeCode, const char* typeName,
                                         BiSymbol* classSymbol) {
  BiSymbol* property = DeclareRegistryProperty(name, typeCode, typeName, 0, 0, 0, 0, classSymbol);
  if (property) property->flags |= kFlagEventOrParameterList;
  return property;
}

BiSymbol* DeclareRegistryEvent(const char* name, int32_t typeCode, BiSymbol* classSymbol) {
  // No check for an existing event of that name is made here; FindEvent searches before it calls.
  BiSymbol* event =
      PushNewMember(classSymbol->kindWords.type.events, name, kSymbolProperty, classSymbol);
  if (event == nullptr) return nullptr;
  // The type code passed in decides only the size; the event itself is recorded with kTypeNone.
  event->size = TypeSize(typeCode);
  event->typeCode = kTypeNone;
  event->flags |= kFlagEventOrParameterList | kFlagExternal;
  return event;
}

BiSymbol* DeclareLateBoundMember(const char* name) {
  BiSymbol* created = nullptr;
  BiSymbol* lateBound = FindClass(kLateBoundClassName, nullptr, true, false, &created);
  if (lateBound == nullptr) return nullptr;
  // Known by name only, as a program read back from its image has it.
  if (created) lateBound->flags |= kFlagDeclaredOnly;
  // This lookup comes before the option test, so a member already on the class is returned even
  // when static type checking is on. The option only stops new ones from being declared.
  if (BiSymbol* member = FindMember(lateBound, name, false, false, nullptr)) return member;
  if (GetOptionTypeCheckingStatic()) return nullptr;
  return DeclareLateBoundMethod(lateBound, name);
}
