// Renaming a declaration, switching it between public and private, and
// whether a name is free for it.
#include "engine/zidecl.h"
#include "engine/ziusers.h"
#include "engine/zwbi_scope.h"
#include "foundation/zualloc.h"
#include "foundation/zustrutil.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym_table.h"

namespace {

// The one name a declaration that no visible symbol answers may not take.
constexpr const char* kReservedName = "app";

bool IsBuiltInName(const BiSymbol* symbol) {
  return GetSymbolOrigin(symbol->flags) != kOriginOwn;
}

bool IsAutoFormVariable(const BiSymbol* symbol) {
  return symbol && (symbol->flags & kFlagAutoFormVariable);
}

bool IsProgramLevelFormVariable(const BiSymbol* symbol) {
  return IsAutoFormVariable(symbol) && symbol->scopeLevel == kScopeProgram;
}

// A class of that name that does not come from the class registry.
BiSymbol* FindOwnClass(const char* name) {
  BiSymbol* found = LookupClass(name, nullptr, false, nullptr);
  return found && !(found->flags & kFlagExternal) ? found : nullptr;
}

void UnlinkSymbolName(BiSymbol* symbol) {
  if (symbol->kind == kSymbolType)
    UnlinkTypeName(symbol);
  else
    UnlinkName(symbol);
}

// Gives the symbol a new name, taking it out of its name table and
// linking it back when it was linked; false when memory runs out.
bool RenameSymbol(BiSymbol* symbol, const char* name, bool relink) {
  char* copy = ZuStrDup(name);
  if (!copy) return false;
  if (relink) UnlinkSymbolName(symbol);
  ZuFree(symbol->name);
  symbol->name = copy;
  if (relink) RelinkName(symbol);
  return true;
}

// Makes a module-level symbol visible to the whole program or to its module
// only: its scope level (its chain kept in level order) and, for a symbol
// whose storage class says which, the storage class that name lookups
// test.
void SetVisibility(BiSymbol* symbol, bool isPublic) {
  if (!symbol) return;
  UnlinkSymbolName(symbol);
  symbol->scopeLevel = isPublic ? kScopeProgram : kScopeModule;
  if (symbol->storageClass == kStoragePublic || symbol->storageClass == kStorageModule)
    symbol->storageClass = isPublic ? kStoragePublic : kStorageModule;
  RelinkName(symbol);
}

}  // namespace

int32_t ZiDecl::Rename(const ZuString& newName) {
  if (!IsProgram() && !IsModule()) return RenameDeclaration(newName);
  // Programs and modules: their names compare without regard to case, so a
  // change of case alone is always allowed.
  if (!NamesEqual(NameText(), newName.Text()) && !IsNameFree(newName)) return -1;
  if (symbol_ && !RenameSymbol(symbol_, newName.Text(), false)) return -1;
  name_ = newName;
  return 0;
}

int32_t ZiDecl::RenameDeclaration(const ZuString& requested) {
  ZiContainerDecl* module = FindModule(false);
  ZiContainerDecl* program = FindProgram();
  if ((program && program->FindPublicMember(requested)) ||
      (module && module->FindMember(requested)))
    return -1;
  ZuString newName = requested;
  BiSymbol* found = LookupNameInScope(module ? module->Symbol() : nullptr, requested.Text());
  if (found && IsBuiltInName(found)) {
    if (!IsAutoFormVariable(symbol_)) return -1;
    newName = ZuString("[").Concat(requested).Concat(ZuString("]"));
  } else {
    if (found && (found->flags & kFlagExternal)) return -1;
    if (NamesEqual(requested.Text(), kReservedName)) return -1;
  }

  BiSymbol* formClass = nullptr;
  if (IsProgramLevelFormVariable(symbol_)) {
    if (FindOwnClass(newName.Text())) return -1;
    formClass = LookupClass(symbol_->name, nullptr, false, nullptr);
  }

  if (symbol_) {
    VisitUsers(symbol_);
    if (symbol_->storageClass == kStorageMember && IsAutoFormVariable(symbol_) &&
        symbol_->parent) {
      if (BiSymbol* parentName = LookupNameInScope(module ? module->Symbol() : nullptr,
                                                   symbol_->parent->name))
        VisitUsers(parentName);
    }
    if (!RenameSymbol(symbol_, newName.Text(), true)) return -1;
  }
  if (formClass) RenameSymbol(formClass, newName.Text(), true);
  name_ = newName;
  return 0;
}

bool ZiDecl::IsNameFree(const ZuString& name) {
  ZiContainerDecl* module = FindModule(false);
  if (BiSymbol* found = LookupNameInScope(module ? module->Symbol() : nullptr, name.Text())) {
    if (IsBuiltInName(found) && !IsAutoFormVariable(symbol_)) return false;
    if (IsProgramLevelFormVariable(found)) return false;
  }
  return !(IsProgramLevelFormVariable(symbol_) && FindOwnClass(name.Text()));
}

int32_t ZiDecl::TogglePublic() {
  if (!parent_ || !parent_->IsModule()) return -1;
  if (!public_) {
    ZiContainerDecl* program = FindProgram();
    if (program && program->FindPublicMember(name_)) return -1;
    public_ = 1;
    SetVisibility(symbol_, true);
    return 0;
  }
  ZiContainerDecl* module = FindModule(false);
  std::unique_ptr<ZiDeclMap> users = CollectUsers();
  for (const char* key = users->FirstKey(); key; key = users->NextKey(key))
    if (users->Find(key)->FindModule(true) != module) return -1;
  public_ = 0;
  SetVisibility(symbol_, false);
  return 0;
}
