// Which declarations a declaration uses, which use it, and which modules
// it needs.
#include "engine/zidecl.h"

namespace {

// The declaration of a linked symbol: the one it points back to, else the
// declaration of its name as seen from the declaration, a member of its
// module, else a public member of the program. (A private symbol of another
// module is found only through its own declaration.)
ZiDecl* FindDeclarationOf(ZiDecl* from, const BiSymbol* symbol) {
  if (symbol->decl) return symbol->decl;
  const ZuString name(symbol->name);
  if (ZiContainerDecl* module = from->FindModule(false))
    if (ZiDecl* found = module->FindMember(name)) return found;
  ZiContainerDecl* program = from->FindProgram();
  return program ? program->FindPublicMember(name) : nullptr;
}

void AddModuleOf(ZiDeclMap& modules, ZiDecl* declaration) {
  if (ZiContainerDecl* module = declaration ? declaration->FindModule(true) : nullptr)
    modules.Set(module->NameText(), module);
}

}  // namespace

ZiDeclMap& ZiDecl::CollectUses(ZiDeclMap& map) {
  if (!symbol_) return map;
  for (SymbolLink* link = symbol_->uses; link; link = link->next) {
    ZiDecl* found = FindDeclarationOf(this, link->symbol);
    if (!found || map.Contains(found->NameText())) continue;
    map.Set(found->NameText(), found);
    found->CollectUses(map);
  }
  return map;
}

std::unique_ptr<ZiDeclMap> ZiDecl::CollectUsers() {
  auto users = std::make_unique<ZiDeclMap>();
  if (!symbol_) return users;
  for (SymbolLink* link = symbol_->usedBy; link; link = link->next)
    if (ZiDecl* found = FindDeclarationOf(this, link->symbol)) users->Set(found->NameText(), found);
  return users;
}

std::unique_ptr<ZiDeclMap> ZiDecl::CollectModules(bool wholeModule) {
  auto modules = std::make_unique<ZiDeclMap>();
  ZiContainerDecl* module = FindModule(true);
  AddModuleOf(*modules, module);
  ZiDeclMap uses;
  if (wholeModule && module) {
    for (int32_t i = 0; i < module->ChildCount(); ++i) module->Child(i)->CollectUses(uses);
  } else {
    CollectUses(uses);
  }
  for (const char* key = uses.FirstKey(); key; key = uses.NextKey(key))
    AddModuleOf(*modules, uses.Find(key));
  return modules;
}
