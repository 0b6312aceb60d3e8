#include "engine/ziusers.h"

#include "engine/zidecl.h"
#include "symbols/bisym_table.h"

namespace {

void Activate(BiSymbol* symbol) {
  if (symbol->decl) symbol->decl->SetActive(nullptr, 1);
}

// A directive stands for its whole module: every symbol of the module that
// has a declaration and is not being visited is activated.
void ActivateModuleSymbols(BiSymbol* module) {
  NameTables& tables = SymbolNameTables();
  for (BiSymbol* chain : tables.others) {
    for (BiSymbol* s = chain; s; s = s->next) {
      if (s->module != module || !s->decl || (s->marks & kMarkVisiting)) continue;
      s->marks |= kMarkVisiting;
      Activate(s);
      s->marks &= ~kMarkVisiting;
    }
  }
}

}  // namespace

void VisitUsers(BiSymbol* symbol) {
  symbol->marks |= kMarkVisiting;
  if (symbol->kind == kSymbolCodeBlock) {
    if (symbol->kindWords.codeBlock.directiveKind != kDirectiveCode && symbol->module)
      ActivateModuleSymbols(symbol->module);
  } else {
    for (SymbolLink* link = symbol->usedBy; link; link = link->next) {
      BiSymbol* user = link->symbol;
      Activate(user);
      if (!(user->marks & kMarkVisiting)) VisitUsers(user);
    }
  }
  symbol->marks &= ~kMarkVisiting;
}
