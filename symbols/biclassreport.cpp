#include "symbols/biclassreport.h"

#include "symbols/birestorebinding.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/zwbi_hooks.h"

namespace {

// Links the symbol in level order; false when, while restored symbols are
// bound, its name already answers and it is left as it is.
bool Relink(BiSymbol* symbol) {
  if (BindingRestoredSymbols() &&
      FindVisibleName(CurrentModule(), symbol->name, symbol->registryOwner, nullptr))
    return false;
  UnlinkName(symbol);
  LinkNameInLevelOrder(symbol);
  return true;
}

void Report(BiSymbol* symbol) {
  if (symbol->scopeLevel < kScopeProcedure &&
      (!(symbol->flags & kFlagLocal) || symbol->kind == kSymbolRoutine) &&
      (symbol->storageClass != kStorageMember || BindingRestoredSymbols()))
    CallDeclarationHook(symbol->name, symbol);
}

// The class of a class module stands for the module, so its members are
// the module's own declarations. A class defined inside a module keeps its
// members to itself, as when it was first defined and as its image gives
// it back: they are no declarations of the module.
bool MembersAreModuleDeclarations(const BiSymbol* classSymbol) {
  const BiSymbol* module = CurrentModule();
  return module != nullptr && module->typeSymbol == classSymbol;
}

void RelinkMember(BiSymbol* member, bool announce) {
  if (Relink(member) && announce) Report(member);
}

void RelinkMemberList(BiSymbol* first, bool announce) {
  for (BiSymbol* member = first; member; member = member->sibling) RelinkMember(member, announce);
}

}  // namespace

void LinkAndReport(BiSymbol* symbol) {
  if (Relink(symbol)) Report(symbol);
}

void ReportClassMembers(BiSymbol* classSymbol) {
  const TypeWords& words = classSymbol->kindWords.type;
  const bool announce = MembersAreModuleDeclarations(classSymbol);
  RelinkMemberList(words.memberVariables, announce);
  RelinkMemberList(words.properties, announce);
  RelinkMemberList(words.methods, announce);
  RelinkMemberList(words.events, announce);
  if (words.constructor != nullptr) RelinkMember(words.constructor, announce);
  if (words.destructor != nullptr) RelinkMember(words.destructor, announce);
}
