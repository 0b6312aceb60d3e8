/*
 * Takes a procedure's names out of the name chains when its scope closes and links them again when
 * it is reopened. Closing sorts them three ways: external declarations go to program level,
 * Statics go to module level under a prefixed name, and the rest are only unlinked. Reopening
 * works from the procedure's parameter and local lists, so these must survive the close.
 */
#include "symbols/biprocscope.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/biclassreport.h"
#include "symbols/birestorebinding.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"

namespace {

bool AlreadyVisible(const BiSymbol* symbol) {
  return FindVisibleName(CurrentModule(), symbol->name, symbol->registryOwner, nullptr);
}

bool IsStatic(const BiSymbol* symbol) { return symbol->storageClass == kStorageModule; }

// Moves a Static's own name to kind word 3 and names it "_<procedure>_<name>";
// a Static named so before gets that name back.
void GiveModuleLevelName(BiSymbol* local, const BiSymbol* procedure) {
  char*& declaredName = local->kindWords.variable.declaredName;
  if (declaredName) {
    std::swap(local->name, declaredName);
    return;
  }
  // The 3 covers two underscores and the terminator: Tally and n give _Tally_n, 5 + 1 + 3 = 9
  // bytes.
  const size_t size = std::strlen(procedure->name) + std::strlen(local->name) + 3;
  auto* name = static_cast<char*>(size <= UINT32_MAX ? ZuMalloc(static_cast<uint32_t>(size)) : nullptr);
  if (!name) {
    RaiseError(kInsufficientMemory);
    return;
  }
  std::snprintf(name, size, "_%s_%s", procedure->name, local->name);
  declaredName = local->name;
  local->name = name;
}

bool MovesToProgramLevel(const BiSymbol* symbol) {
  return (symbol->kind == kSymbolNative && (symbol->flags & kFlagExternal)) ||
         (symbol->kind == kSymbolRoutine && (symbol->flags & kFlagDeclaredOnly));
}

}  // namespace

void ReopenProcedureScope() {
  BiSymbol* procedure = SymbolScopeState().currentScope;
  if (!procedure || procedure->kind != kSymbolProcedure) return;
  ProcedureWords& words = procedure->kindWords.procedure;
  for (BiSymbol* parameter = words.parameters; parameter; parameter = parameter->sibling)
    LinkAndReport(parameter);
  for (BiSymbol* local = words.locals; local; local = local->sibling) {
    char*& declaredName = local->kindWords.variable.declaredName;
    if (IsStatic(local) && local->kind == kSymbolVariable && declaredName) {
      // Unlinked while it still bears the name it was linked under. After the swap declaredName
      // holds the prefixed name, so the next close can swap it back without allocating.
      UnlinkName(local);
      std::swap(local->name, declaredName);
      local->scopeLevel = kScopeProcedure;
    }
    LinkAndReport(local);
  }
}

void CloseProcedureScope(BiSymbol* procedure) {
  std::vector<BiSymbol*> statics;
  BiSymbol** chains = SymbolNameTables().others;
  NoteNameTablesChanged();
  for (int32_t bucket = 0; bucket < kNameBuckets; ++bucket) {
    // Chains are sorted deepest first: the names of level 4 lead.
    while (chains[bucket] && chains[bucket]->scopeLevel >= kScopeProcedure) {
      BiSymbol* symbol = chains[bucket];
      chains[bucket] = symbol->next;
      symbol->next = nullptr;
      if (MovesToProgramLevel(symbol)) {
        // The level must drop before relinking; still at procedure level, the symbol could return
        // to the head of a chain and be taken out again.
        symbol->scopeLevel = kScopeProgram;
        RelinkName(symbol);
      } else if (IsStatic(symbol)) {
        GiveModuleLevelName(symbol, procedure);
        statics.push_back(symbol);
      } else {
        symbol->flags &= ~kFlagLocal;
      }
    }
  }
  const bool binding = BindingRestoredSymbols();
  for (BiSymbol* local : statics) {
    local->scopeLevel = kScopeModule;
    // While restored symbols are bound, a Static whose module-level name is already visible is not
    // linked a second time.
    if (!(binding && AlreadyVisible(local))) RelinkName(local);
  }
}
