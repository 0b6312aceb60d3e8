/*
 * Answers questions about class inheritance and maintains the base-class lists. Two relations are
 * followed: the single typeSymbol chain, walked in loops, and the bases list, walked by recursion.
 * The public functions deal with null arguments, start a fresh ClassWalk and pass it to the
 * recursive helpers, so one search shares one record of visited classes. Adding a base takes two
 * steps: AddBaseClass links the entry, then ReserveBaseClassSlot gives it an offset in the
 * instance data.
 */
#include "symbols/biclass.h"

#include <algorithm>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/biclasswalk.h"
#include "symbols/bipredef.h"
#include "symbols/biregistry.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"

namespace {

bool ChainHasClassFlag(const BiSymbol* classSymbol, uint32_t mask) {
  ClassWalk walk;
  for (const BiSymbol* symbol = classSymbol; walk.Enter(symbol); symbol = symbol->typeSymbol)
    if (symbol->classFlags & mask) return true;
  return false;
}

bool OnTypeChain(const BiSymbol* classSymbol, const BiSymbol* wanted) {
  ClassWalk walk;
  for (const BiSymbol* symbol = classSymbol; walk.Enter(symbol); symbol = symbol->typeSymbol)
    if (symbol == wanted) return true;
  return false;
}

// The chain loop keeps its own ClassWalk because it starts at classSymbol. Had it used the shared
// walk, the Enter below would refuse the class as already visited and its base list would never be
// searched. Ancestors on the chain are tested for the flags, but their own base lists are not
// followed.
BiSymbol* FormBaseIn(BiSymbol* classSymbol, ClassWalk& walk) {
  ClassWalk chain;
  for (BiSymbol* symbol = classSymbol; chain.Enter(symbol); symbol = symbol->typeSymbol)
    if (symbol->classFlags & (kClassForm | kClassMdiForm)) return symbol;
  if (!walk.Enter(classSymbol)) return nullptr;
  for (BaseClassEntry* entry = classSymbol->bases; entry; entry = entry->next)
    if (BiSymbol* found = entry->baseClass ? FormBaseIn(entry->baseClass, walk) : nullptr)
      return found;
  return nullptr;
}

// The order of the tests settles the null cases: a null class fits any base, while a null base
// accepts nothing but a null class. Example: A lists B, and B's typeSymbol is C. A's own chain
// misses C, but the recursion into B finds it.
bool CompatibleIn(BiSymbol* classSymbol, BiSymbol* base, ClassWalk& walk) {
  if (classSymbol == nullptr || classSymbol == base) return true;
  if (base == nullptr) return false;
  if (classSymbol->typeCode == kTypeVariant || base->typeCode == kTypeVariant) return true;
  if (OnTypeChain(classSymbol, base)) return true;
  // A class met a second time adds nothing new, so false here only ends this branch.
  if (!walk.Enter(classSymbol)) return false;
  for (BaseClassEntry* entry = classSymbol->bases; entry; entry = entry->next)
    if (entry->baseClass && CompatibleIn(entry->baseClass, base, walk)) return true;
  return false;
}

bool InheritsIn(const char* name, BiSymbol* classSymbol, ClassWalk& walk) {
  if (!walk.Enter(classSymbol)) return false;
  for (BaseClassEntry* entry = classSymbol->bases; entry; entry = entry->next) {
    if (entry->baseClass == nullptr) continue;
    // Names are compared on list entries, so the starting class's own name does not count by
    // itself.
    if (NamesEqual(entry->baseClass->name, name) || InheritsIn(name, entry->baseClass, walk))
      return true;
  }
  return false;
}

BaseClassEntry* BaseIn(BiSymbol* classSymbol, BiSymbol* target, ClassWalk& walk) {
  if (!walk.Enter(classSymbol)) return nullptr;
  for (BaseClassEntry* entry = classSymbol->bases; entry; entry = entry->next) {
    BiSymbol* base = entry->baseClass;
    if (base == nullptr) continue;
    // A match can come only from an external entry; a BASIC base is merely a way down to one. The
    // entry returned may therefore belong to a nested class's list, and its offset then applies to
    // that class's instance data, not to the starting class's.
    if (base->flags & kFlagExternal) {
      if (base == target || RegistryIsAssignableClass(target, base)) return entry;
    } else if (BaseClassEntry* found = BaseIn(base, target, walk)) {
      return found;
    }
  }
  return nullptr;
}

// The class's own properties are tried in sibling order before any base, so its own default member
// hides an inherited one.
BiSymbol* DefaultIn(BiSymbol* classSymbol, bool searchBases, ClassWalk& walk) {
  if (!walk.Enter(classSymbol)) return nullptr;
  for (BiSymbol* property = classSymbol->kindWords.type.properties; property;
       property = property->sibling)
    if (property->flags & kFlagDefaultMember) return property;
  if (!searchBases) return nullptr;
  for (BaseClassEntry* entry = classSymbol->bases; entry; entry = entry->next)
    if (BiSymbol* found = entry->baseClass ? DefaultIn(entry->baseClass, true, walk) : nullptr)
      return found;
  return nullptr;
}

}  // namespace

bool IsFormClass(const BiSymbol* classSymbol) {
  return ChainHasClassFlag(classSymbol, kClassForm | kClassMdiForm);
}

bool IsMdiFormClass(const BiSymbol* classSymbol) {
  return ChainHasClassFlag(classSymbol, kClassMdiForm);
}

bool IsComponentClass(const BiSymbol* classSymbol) {
  return ChainHasClassFlag(classSymbol, kClassComponent);
}

BiSymbol* FindFormBase(BiSymbol* classSymbol) {
  ClassWalk walk;
  return classSymbol ? FormBaseIn(classSymbol, walk) : nullptr;
}

bool IsClassCompatible(BiSymbol* classSymbol, BiSymbol* base) {
  // Just one step is taken. If that typeSymbol is null, only a null class remains compatible.
  if (base != nullptr && (base->flags & kFlagDeclaredOnly)) base = base->typeSymbol;
  ClassWalk walk;
  return CompatibleIn(classSymbol, base, walk);
}

bool InheritsFromName(const char* name, BiSymbol* classSymbol) {
  if (name == nullptr || classSymbol == nullptr) return false;
  ClassWalk walk;
  return InheritsIn(name, classSymbol, walk);
}

BaseClassEntry* FindBaseClass(BiSymbol* classSymbol, BiSymbol* target) {
  if (classSymbol == nullptr) return nullptr;
  ClassWalk walk;
  return BaseIn(classSymbol, target, walk);
}

BaseClassEntry* AddBaseClass(BiSymbol* classSymbol, BiSymbol* base, bool add,
                             BaseClassEntry** created) {
  if (created != nullptr) *created = nullptr;
  // A base already listed is returned with created left null, which tells the caller that no new
  // slot is needed. Null bases are matched the same way, so a list gets at most one from here.
  for (BaseClassEntry* entry = classSymbol->bases; entry; entry = entry->next)
    if (entry->baseClass == base) return entry;
  if (!add) return nullptr;
  auto* entry = static_cast<BaseClassEntry*>(ZuCalloc(1, sizeof(BaseClassEntry)));
  if (entry == nullptr) {
    RaiseError(kInsufficientMemory);
    return nullptr;
  }
  entry->baseClass = base;
  // Marked only after the allocation succeeded, so a failure leaves the base untouched.
  if (base != nullptr) base->classFlags |= kClassIsBase;
  // Only the first entry's last pointer is kept current, which makes appending possible without a
  // walk. Adding C to A, B sets B's next to C and A's last to C.
  if (BaseClassEntry* first = classSymbol->bases) {
    first->last->next = entry;
    first->last = entry;
  } else {
    entry->last = entry;
    classSymbol->bases = entry;
  }
  if (created != nullptr) *created = entry;
  return entry;
}

// Call this once per new entry: a second call would take another slot and overwrite the offset.
// With 8-byte pointers, an instance size of 20 gives offset 24 and a new size of 32.
void ReserveBaseClassSlot(BiSymbol* classSymbol, BaseClassEntry* entry) {
  TypeWords& words = classSymbol->kindWords.type;
  const int64_t offset = AlignUp(words.instanceSize, kPointerLayout.alignment);
  entry->offset = static_cast<int32_t>(offset);
  words.instanceSize = offset + kPointerLayout.size;
  words.alignment = std::max<intptr_t>(words.alignment, kPointerLayout.alignment);
}

BiSymbol* FindDefaultMember(BiSymbol* classSymbol, bool searchBases) {
  if (classSymbol == nullptr) return nullptr;
  ClassWalk walk;
  return DefaultIn(classSymbol, searchBases, walk);
}

BiSymbol* ClassOfValue(const BiSymbol* symbol) {
  BiSymbol* type = symbol != nullptr ? symbol->typeSymbol : nullptr;
  ClassWalk walk;
  // The flag is tested before Enter, so the first type that is not an alias is the answer; aliases
  // that form a ring stop at the first one met again.
  while (type != nullptr && (type->flags & kFlagAliasType) && walk.Enter(type))
    type = type->typeSymbol;
  return type;
}

// The first test looks at the type as declared, the second at the class behind any aliases and its
// base lists.
bool IsFormLikeValue(const BiSymbol* symbol) {
  return symbol != nullptr &&
         (IsFormClass(symbol->typeSymbol) || FindFormBase(ClassOfValue(symbol)) != nullptr);
}

bool IsObjectType(const BiSymbol* symbol) {
  return symbol != nullptr && symbol == PredefinedTypeSymbol(kTypeObject);
}

// Compares the type code alone, so a variable of an object type passes too; IsClassSymbol also
// demands a type symbol.
bool HasObjectType(const BiSymbol* symbol) {
  return symbol != nullptr && symbol->typeCode == kTypeObject;
}

bool IsClassSymbol(const BiSymbol* symbol) {
  return symbol != nullptr && symbol->kind == kSymbolType && symbol->typeCode == kTypeObject;
}

bool IsBasicClass(const BiSymbol* classSymbol) {
  return classSymbol && (classSymbol->flags & kFlagDefined) &&
         !(classSymbol->flags & kFlagExternal);
}
