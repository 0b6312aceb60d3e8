/*
 * Keeps hash tables for types, namespaces and all other names, and decides which symbol a name
 * means. FindOrDeclareName searches with FindVisibleName, asks LiesInCurrentScope whether a hit
 * may be reused, and otherwise creates a symbol placed by the scope state. Chains of other names
 * run from the deepest level outwards, so a lookup meets a local before a module name. Linking and
 * unlinking there raise a shared change counter.
 */
#include "symbols/bisym_table.h"

#include "symbols/bisym_scope.h"
#include "symbols/zwbi_hooks.h"
#include "symbols/zwbi_options.h"

namespace {

NameTables g_tables = {};

// Serves the type and namespace chains, which are not sorted by level: the newest entry comes
// first and is met first.
void LinkAtHead(BiSymbol** chain, BiSymbol* symbol) {
  ++g_tables.changes;
  symbol->next = *chain;
  *chain = symbol;
}

bool IsClassModule(const BiSymbol* symbol) {
  return symbol != nullptr && symbol->kind == kSymbolModule && symbol->typeCode == kTypeObject;
}

// Whether a symbol found while declaring belongs to the current scope, so
// that declaring its name again reuses it.
bool LiesInCurrentScope(const BiSymbol* found, bool restrictToModule) {
  const ScopeState& scope = SymbolScopeState();
  const BiSymbol* current = scope.currentScope;
  // Names at module level or deeper are not shared between modules, whatever their parent.
  if (found->scopeLevel >= kScopeModule && found->module != CurrentModule()) return false;
  if (found == current || found->parent == current) return true;
  // DeclareInCurrentScope makes the class type, not the class module, the parent of such names, so
  // the module has to be matched through its class.
  if (IsClassModule(current) && current->typeSymbol != nullptr &&
      current->typeSymbol == found->parent)
    return true;
  // The reverse case: the class type is the current scope and the name hangs on its module.
  if (current != nullptr && IsClassModule(found->parent) && found->parent->typeSymbol == current)
    return true;
  // A public name may have another parent. It still counts while the scope is the declaration
  // context itself, and with restrictToModule only if that context is its module.
  return found->scopeLevel == kScopeProgram && current == scope.declarationContext &&
         (!restrictToModule || found->module == scope.declarationContext);
}

// The kind stays kSymbolNone, so the caller has to classify the new symbol.
BiSymbol* DeclareInCurrentScope(const char* name, ZuRefObject* owner, int32_t suffixType) {
  const ScopeState& scope = SymbolScopeState();
  BiSymbol* current = scope.currentScope;
  BiSymbol* symbol = NewSymbol(name, kSymbolNone);
  if (symbol == nullptr) return nullptr;
  symbol->parent = IsClassModule(current) && current->typeSymbol != nullptr ? current->typeSymbol
                                                                              : current;
  if (current != nullptr) {
    // A procedure passes on its own module. A program scope has no module, so the symbol's module
    // is NULL and its program is the scope itself.
    symbol->module = current->kind == kSymbolModule ? current : current->module;
    symbol->program = symbol->module != nullptr ? symbol->module->program
                      : current->kind == kSymbolProgram ? current
                                                        : current->program;
  }
  symbol->suffixType = suffixType;
  symbol->scopeLevel = scope.declarationLevel;
  symbol->registryOwner = owner;
  // Comes after the level is set, because the level decides the place in the chain.
  LinkNameInLevelOrder(symbol);
  return symbol;
}

// Hands a module-level name of the program's own to the declaration hook,
// once.
void AnnounceDeclaration(BiSymbol* symbol, const BiSymbol* module) {
  // An origin other than the program's own makes the masked bits nonzero, so one test covers both
  // the origin and an earlier announcement.
  if ((symbol->flags & (kFlagOriginMask | kFlagDeclaredToHost)) != 0) return;
  if ((symbol->flags & kFlagExternal) != 0 && symbol->kind != kSymbolRoutine) return;
  if (module == nullptr) return;
  bool atModule = symbol->parent == module ||
                  (module->typeSymbol != nullptr && symbol->parent == module->typeSymbol);
  if (!atModule || SymbolScopeState().declarationLevel >= kScopeProcedure) return;
  if (DeclarationHookSuppressed()) return;
  // Set before the call, so a lookup of the same name from inside the hook does not announce it
  // again.
  symbol->flags |= kFlagDeclaredToHost;
  CallDeclarationHook(symbol->name, symbol);
}

ZuRefObject* ConstantAdapter(const BiSymbol* module, const char* name) {
  auto lookup = ZuGetEngineServices().constantAdapter;
  return lookup != nullptr ? lookup(module->decl, name) : nullptr;
}

}  // namespace

NameTables& SymbolNameTables() { return g_tables; }

// Folds bytes as NamesEqual does, so names that compare equal share a bucket. Each step shifts by
// 5 bits in a 32-bit word, so only the last seven bytes of a long name still count: the eighth
// from the end has moved 35 bits and is gone.
uint32_t NameHash(const char* name) {
  uint32_t hash = 0;
  for (auto* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c)
    hash = hash * 32 + FoldNameByte(*c);
  return hash;
}

int32_t NameBucket(const char* name) { return static_cast<int32_t>(NameHash(name) % kNameBuckets); }

bool NamesEqual(const char* a, const char* b) {
  // Two NULL names are equal; NULL and an empty name are not.
  if (a == nullptr || b == nullptr) return a == b;
  auto* x = reinterpret_cast<const unsigned char*>(a);
  auto* y = reinterpret_cast<const unsigned char*>(b);
  for (; FoldNameByte(*x) == FoldNameByte(*y); ++x, ++y)
    if (*x == 0) return true;
  return false;
}

// Drops the chain heads only; the symbols are not freed and their `next` links stay as they were.
void ClearOtherNames() {
  ++g_tables.changes;
  for (BiSymbol*& head : g_tables.others) head = nullptr;
}

BiSymbol* FindVisibleName(BiSymbol* module, const char* name, ZuRefObject* owner,
                          int32_t* bucket) {
  // Without a module the search still needs a program, which then comes from the current scope.
  const BiSymbol* program = module != nullptr ? module->program : CurrentProgram();
  int32_t index = NameBucket(name);
  if (bucket != nullptr) *bucket = index;
  BiSymbol* result = nullptr;
  BiSymbol* publicElsewhere = nullptr;
  for (BiSymbol* entry = g_tables.others[index]; entry != nullptr; entry = entry->next) {
    if (!NamesEqual(entry->name, name)) continue;
    // Predefined and extension names pass for each program; the program's own names must belong to
    // this one.
    if (GetSymbolOrigin(entry->flags) == kOriginOwn && entry->program != program) continue;
    if (entry->registryOwner != owner) continue;
    // An entry without a module counts as the module's own, so it ends the search like a local
    // hit.
    bool ownModule = entry->module == nullptr || entry->module == module;
    if (!ownModule && entry->storageClass > kStoragePublic) continue;
    if (ownModule) {
      result = entry;
      break;
    }
    // A public name of another module is only a fallback. If module B's public X comes first in
    // the chain and module A's own X later, a search from A still gives A's.
    if (publicElsewhere == nullptr) publicElsewhere = entry;
  }
  if (result == nullptr) result = publicElsewhere;
  // Applied to the chosen entry after the search, so a hidden extension name yields NULL and not
  // the next match.
  if (result != nullptr && GetSymbolOrigin(result->flags) >= kOriginExtension &&
      GetOptionCompatibility())
    return nullptr;
  return result;
}

BiSymbol* FindNameInModule(BiSymbol* module, const char* name) {
  return FindVisibleName(module, name, nullptr, nullptr);
}

BiSymbol* FindOrDeclareName(const char* name, ZuRefObject* owner, int32_t suffixType,
                            bool declare, bool restrictToModule, BiSymbol** created) {
  if (created != nullptr) *created = nullptr;
  BiSymbol* module = CurrentModule();
  BiSymbol* found = FindVisibleName(module, name, owner, nullptr);
  if (found == nullptr && owner == nullptr && module != nullptr) {
    if (ZuRefObject* adapter = ConstantAdapter(module, name)) {
      // The adapter stays the owner from here on, so a symbol declared below is recorded under it
      // as well.
      owner = adapter;
      found = FindVisibleName(module, name, owner, nullptr);
    }
  }
  if (!declare) return found;
  BiSymbol* symbol = found;
  // A visible name from another scope is not reused: the new symbol hides it, as a local X hides a
  // module's X.
  if (found == nullptr || !LiesInCurrentScope(found, restrictToModule)) {
    symbol = DeclareInCurrentScope(name, owner, suffixType);
    if (symbol == nullptr) return nullptr;
    if (created != nullptr) *created = symbol;
  }
  // Reached for reused symbols too; the flag on the symbol keeps a second announcement away.
  AnnounceDeclaration(symbol, module);
  return symbol;
}

BiSymbol* LookupName(const char* name, ZuRefObject* owner, int32_t suffixType, bool declare,
                     BiSymbol** created) {
  return FindOrDeclareName(name, owner, suffixType, declare, false, created);
}

BiSymbol* LookupNameInModule(const char* name, int32_t suffixType, bool declare,
                             bool restrictToModule, BiSymbol** created) {
  return FindOrDeclareName(name, nullptr, suffixType, declare, restrictToModule, created);
}

BiSymbol* FindTypeName(const char* name, ZuRefObject* owner, BiSymbol* module, int32_t bucket) {
  // A caller that has no bucket at hand can pass a number out of range, such as -1.
  if (bucket < 0 || bucket >= kNameBuckets) bucket = NameBucket(name);
  const BiSymbol* program = CurrentProgram();
  for (BiSymbol* entry = g_tables.types[bucket]; entry != nullptr; entry = entry->next) {
    if (!NamesEqual(entry->name, name)) continue;
    if (GetSymbolOrigin(entry->flags) == kOriginOwn && entry->program != program) continue;
    if (entry->registryOwner != owner) continue;
    // Predefined and program-level types are open to each module of the program, deeper ones to
    // their own module.
    if (entry->scopeLevel <= kScopeProgram || entry->module == module) return entry;
  }
  return nullptr;
}

BiSymbol* FindNamespaceName(const char* name, ZuRefObject* owner, bool create) {
  BiSymbol** chain = &g_tables.namespaces[NameBucket(name)];
  for (BiSymbol* entry = *chain; entry != nullptr; entry = entry->next)
    if (entry->registryOwner == owner && NamesEqual(entry->name, name)) return entry;
  if (!create) return nullptr;
  BiSymbol* symbol = NewSymbol(name, kSymbolNamespace);
  if (symbol == nullptr) return nullptr;
  symbol->registryOwner = owner;
  LinkAtHead(chain, symbol);
  return symbol;
}

BiSymbol* DefineNamespaceName(const char* name, ZuRefObject* classLibrary, ZuRefObject* owner) {
  // An existing entry of that name and owner is redefined in place, so pointers to it stay valid
  // while its class library changes.
  BiSymbol* symbol = FindNamespaceName(name, owner, true);
  if (symbol == nullptr) return nullptr;
  symbol->scopeLevel = kScopeProgram;
  symbol->storageClass = kStoragePublic;
  symbol->kindWords.namespaceName.classLibrary = classLibrary;
  symbol->flags = (symbol->flags | kFlagDefined) & ~kFlagExternal;
  return symbol;
}

// Goes by level and program alone, so unlike FindVisibleName it finds the variable whichever
// module declared it.
BiSymbol* FindProgramVariable(const char* name) {
  const BiSymbol* program = CurrentProgram();
  for (BiSymbol* entry = g_tables.others[NameBucket(name)]; entry != nullptr; entry = entry->next)
    if (entry->kind == kSymbolVariable && entry->scopeLevel == kScopeProgram &&
        entry->program == program && NamesEqual(entry->name, name))
      return entry;
  return nullptr;
}

void UnlinkName(BiSymbol* symbol) {
  ++g_tables.changes;
  // The bucket is computed from the name, so a symbol must be unlinked before its name changes and
  // relinked afterwards.
  for (BiSymbol** link = &g_tables.others[NameBucket(symbol->name)]; *link != nullptr;
       link = &(*link)->next) {
    if (*link == symbol) {
      *link = symbol->next;
      symbol->next = nullptr;
      return;
    }
  }
}

// Stops at the first entry that is not deeper, so a newer symbol precedes older ones of its level.
// In a chain of levels 4, 2, 1 a new level 2 goes right after the 4.
void LinkNameInLevelOrder(BiSymbol* symbol) {
  ++g_tables.changes;
  BiSymbol** link = &g_tables.others[NameBucket(symbol->name)];
  while (*link != nullptr && (*link)->scopeLevel > symbol->scopeLevel) link = &(*link)->next;
  symbol->next = *link;
  *link = symbol;
}

void RelinkName(BiSymbol* symbol) {
  if (symbol->kind == kSymbolType)
    LinkAtHead(&g_tables.types[NameBucket(symbol->name)], symbol);
  else
    LinkNameInLevelOrder(symbol);
}

void UnlinkScopeSymbols(BiSymbol* scope) {
  if (scope == nullptr) return;
  ++g_tables.changes;
  // Names of one scope can hash to any bucket, so each chain is walked. The symbols only leave the
  // table; they are not destroyed.
  for (BiSymbol*& head : g_tables.others) {
    BiSymbol** link = &head;
    while (*link != nullptr) {
      BiSymbol* entry = *link;
      if (entry->parent == scope) {
        *link = entry->next;
        entry->next = nullptr;
      } else {
        // The link advances only past an entry that stays. After a removal it already points at
        // the following entry, so neighbours of the same scope are not skipped.
        link = &entry->next;
      }
    }
  }
}
