#include "symbols/biclassreport.h"

#include "symbols/birestorebinding.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/zwbi_hooks.h"

namespace {

void LinkAndReportList(BiSymbol* first) {
  for (BiSymbol* member = first; member; member = member->sibling) LinkAndReport(member);
}

}  // namespace

void LinkAndReport(BiSymbol* symbol) {
  const bool binding = BindingRestoredSymbols();
  if (binding && FindVisibleName(CurrentModule(), symbol->name, symbol->registryOwner, nullptr))
    return;
  UnlinkName(symbol);
  LinkNameInLevelOrder(symbol);
  if (symbol->scopeLevel < kScopeProcedure &&
      (!(symbol->flags & kFlagLocal) || symbol->kind == kSymbolRoutine) &&
      (symbol->storageClass != kStorageMember || binding))
    CallDeclarationHook(symbol->name, symbol);
}

void ReportClassMembers(BiSymbol* classSymbol) {
  const TypeWords& words = classSymbol->kindWords.type;
  LinkAndReportList(words.memberVariables);
  LinkAndReportList(words.properties);
  LinkAndReportList(words.methods);
  LinkAndReportList(words.events);
  if (words.constructor != nullptr) LinkAndReport(words.constructor);
  if (words.destructor != nullptr) LinkAndReport(words.destructor);
}
