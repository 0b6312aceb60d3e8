/*
 * Finds the symbol a name in the program text stands for. ResolveIdentifier tries the name table,
 * then members reached through an implicit object, then functions and constants of the registry,
 * and last namespaces; a pure type context leaves early for a search of its own. Uses found on the
 * way are linked in both directions between the symbols. The current scope and the shared
 * resolution state steer each step, so both must be set before a name is resolved.
 */
#include "symbols/biresolve.h"

#include <string>

#include "symbols/biclass.h"
#include "symbols/biclassmember.h"
#include "symbols/bideplinks.h"
#include "symbols/bimodulename.h"
#include "symbols/biregistry.h"
#include "symbols/biresolveclass.h"
#include "symbols/biresolvestate.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/zwbi_hooks.h"
#include "symbols/zwbi_options.h"

namespace {

constexpr int32_t kTokenNew = 288;
// ResolveProcedure writes this into the imported symbol's value and looks for it there on the next
// call.
constexpr int32_t kTokenPrint = 352;

bool IsProcedureScope(const BiSymbol* scope) {
  return scope != nullptr && (scope->kind == kSymbolProcedure ||
                              scope->kind == kSymbolRoutine || scope->kind == kSymbolProperty);
}

BiSymbol* CurrentProcedure() {
  BiSymbol* scope = SymbolScopeState().currentScope;
  return IsProcedureScope(scope) ? scope : nullptr;
}

// The class whose members a procedure's code reaches by plain name: the
// procedure's parent, or the parent of the property it is an accessor of.
BiSymbol* ClassOfProcedure(const BiSymbol* procedure) {
  // For a get accessor whose parent is property P of class C, the first step gives P and the
  // second C. A procedure whose parent is no class gives null.
  BiSymbol* parent = procedure->parent;
  if (parent != nullptr && parent->kind == kSymbolProperty) parent = parent->parent;
  return IsClassSymbol(parent) ? parent : nullptr;
}

void LinkUse(BiSymbol* user, BiSymbol* used) {
  AddUsesLink(user, used);
  AddUsedByLink(used, user);
}

bool AnswersAsType(const BiSymbol* symbol) {
  if (symbol == nullptr) return false;
  // Of the keywords only New passes here; any other sends the search on to the registry and the
  // class tables.
  if (symbol->kind == kSymbolKeyword) return symbol->kindWords.keyword.tokenNumber == kTokenNew;
  if (symbol->kind == kSymbolType) return true;
  return symbol->kind == kSymbolVariable && (symbol->flags & kFlagAutoFormVariable) &&
         IsFormLikeValue(symbol);
}

// The order decides which meaning wins: a registry type, a class already known, a module variable,
// then a program variable. Under static type checking an unknown name ends in null; otherwise
// GetClassByName is asked again, now with its second argument true.
BiSymbol* FindOrMakeType(const char* name) {
  if (BiSymbol* type = RegistryImportType(name)) return type;
  if (BiSymbol* type = GetClassByName(name, false, true)) return type;
  if (BiSymbol* variable = FindModuleVariable(name, nullptr, nullptr)) return variable;
  if (BiSymbol* variable = FindProgramVariable(name)) return variable;
  if (GetOptionTypeCheckingStatic()) return nullptr;
  return GetClassByName(name, true, true);
}

// A type named in a class header is a dependency of the class it declares;
// any other is one of the current scope.
void RecordTypeUse(BiSymbol* type) {
  const NameResolutionState& state = ResolutionState();
  BiSymbol* user = SymbolScopeState().currentScope;
  // While the header of class C names type T, the link runs from C to T and not from the scope
  // around them. C naming itself falls back to the current scope.
  if (state.declarationState == kDeclaringClassHeader && type != state.lastCreatedClass)
    user = state.lastCreatedClass;
  if (user != nullptr) LinkUse(user, type);
}

BiSymbol* ResolveTypeContext(BiSymbol* found, const char* name, ZuRefObject* owner) {
  // A visible name that is a type ends the search here, without asking the registry. New is
  // returned without a dependency.
  if (AnswersAsType(found)) {
    if (found->kind != kSymbolKeyword) RecordTypeUse(found);
    return found;
  }
  // A type qualified by its adapter is asked of that adapter.
  RegistryAdapterScope adapter(owner);
  BiSymbol* type = FindOrMakeType(name);
  if (type != nullptr) RecordTypeUse(type);
  return type;
}

bool RecordsDependency(const BiSymbol* symbol) {
  return symbol->storageClass == kStoragePublic || symbol->storageClass == kStorageModule ||
         (symbol->storageClass == kStorageMember && symbol->marks == 0);
}

void RecordDependencies(BiSymbol* found) {
  RecordUseInProcedure(found);
  if (found->kind != kSymbolConstant) return;
  NameResolutionState& state = ResolutionState();
  // In Const A = B, A is met while no value is being read and becomes the current constant; B is
  // then met while the value is read, and A is linked to B.
  if (state.currentConstant == nullptr || !state.readingConstantValue)
    state.currentConstant = found;
  else
    LinkUse(state.currentConstant, found);
}

// A member of the class reached through an implicit object; events are not
// reached this way.
BiSymbol* ImplicitMember(BiSymbol* classSymbol, const char* name) {
  BiSymbol* member = FindMember(classSymbol, name, true, true, nullptr);
  return member != nullptr && !(member->flags & kFlagEventOrParameterList) ? member : nullptr;
}

BiSymbol* FormModuleClass() {
  BiSymbol* module = CurrentModule();
  if (module == nullptr || module->typeCode != kTypeObject) return nullptr;
  // Null for a module that is not of a form class, so its procedures get no implicit form members.
  return IsFormClass(module->typeSymbol) ? module->typeSymbol : nullptr;
}

BiSymbol* ModuleFormVariable() {
  BiSymbol* module = CurrentModule();
  return module != nullptr ? module->kindWords.module.formVariable : nullptr;
}

BiSymbol* ResolveNamespace(const char* name, ZuRefObject* owner) {
  if (BiSymbol* found = FindNamespaceName(name, owner, false)) return found;
  // The visit can define the name through its callback, hence the second look in the table.
  // Failing that, the name is tried as a path, Tools as "/Tools", and the container found there
  // replaces the owner in the last lookup.
  if (RegistryVisitAdapter(name) == 0) return FindNamespaceName(name, owner, false);
  if (ResolutionState().adapterPathsForbidden) return nullptr;
  const std::string path = std::string("/") + name;
  ZuRefObject* container = RegistryLookupAdapter(name, path.c_str());
  return container != nullptr ? FindNamespaceName(name, container, false) : nullptr;
}

BiSymbol* LookupVisible(const char* name, ZuRefObject* owner) {
  // The false in fourth place makes this a pure lookup; DeclareRegistryConstant passes true there
  // to have the name declared.
  return FindOrDeclareName(name, owner, 0, false, false, nullptr);
}

// Suppresses the declaration hook for the length of a scope.
class DeclarationHookSuppression {
public:
  // Keeps the previous setting, so the end of an inner suppression does not switch the hook on
  // inside an outer one.
  DeclarationHookSuppression() : previous_(SuppressDeclarationHook(true)) {}
  ~DeclarationHookSuppression() { SuppressDeclarationHook(previous_); }
  DeclarationHookSuppression(const DeclarationHookSuppression&) = delete;
  DeclarationHookSuppression& operator=(const DeclarationHookSuppression&) = delete;

private:
  bool previous_;
};

// With both pointers null, the first test in ResolveProcedure accepts the symbol on later calls
// without asking the registry again.
void MakeProgramWide(BiSymbol* symbol) {
  symbol->parent = nullptr;
  symbol->module = nullptr;
}

}  // namespace

void RecordUseInProcedure(BiSymbol* symbol) {
  BiSymbol* procedure = CurrentProcedure();
  // Both directions, whatever the kind: destroying either symbol then
  // unlinks it from the other (a property used by an accessor of another
  // property is destroyed first, and must leave no link behind).
  if (procedure != nullptr && procedure != symbol && RecordsDependency(symbol)) LinkUse(procedure, symbol);
}

// The out parameter is written only when an implicit member is returned; a caller that passes one
// must set it beforehand.
BiSymbol* ResolveIdentifier(const char* name, ZuRefObject* owner, int32_t suffixType, bool skip,
                            bool noMembers, bool notInProcedure, bool typeContext,
                            bool namespaceAllowed, BiSymbol** object) {
  if (skip) return nullptr;
  BiSymbol* found = FindOrDeclareName(name, owner, suffixType, false, false, nullptr);
  // Leaves before the recording below because ResolveTypeContext records the use itself. When a
  // namespace is allowed too, the name takes the ordinary path.
  if (typeContext && !namespaceAllowed) return ResolveTypeContext(found, name, owner);
  if (found != nullptr && !notInProcedure && !ResolutionState().dependenciesOff)
    RecordDependencies(found);
  // A local or parameter hides a class member of the same name, so this must come before the
  // member lookups.
  if (found != nullptr && found->scopeLevel == kScopeProcedure) return found;
  BiSymbol* procedure = CurrentProcedure();
  BiSymbol* procedureClass = procedure != nullptr ? ClassOfProcedure(procedure) : nullptr;
  if (procedureClass != nullptr) {
    BiSymbol* member =
        noMembers || notInProcedure ? nullptr : ImplicitMember(procedureClass, name);
    if (member != nullptr) {
      if (object != nullptr) {
        // Inside a class the object is the procedure's own Me; without one, the module's form
        // variable stands in.
        BiSymbol* me = FindOwnMe();
        *object = me != nullptr ? me : ModuleFormVariable();
      }
      return member;
    }
  } else if (found == nullptr || GetSymbolOrigin(found->flags) == kOriginOwn) {
    // Reached only outside class procedures, and only when the name is unknown or of the program's
    // own origin; a found name of another origin is not hidden by a form member.
    if (BiSymbol* formClass = FormModuleClass()) {
      if (BiSymbol* member = ImplicitMember(formClass, name)) {
        if (object != nullptr) *object = ModuleFormVariable();
        return member;
      }
    }
  }
  // Comes after the member lookups, so a member of the class hides a module-level name.
  if (found != nullptr) return found;
  // Outside a procedure the registry is asked only where a call is expected.
  if (!notInProcedure || ResolutionState().expectingCall) {
    if (BiSymbol* procedureFound = ResolveProcedure(name, owner)) return procedureFound;
  }
  return namespaceAllowed ? ResolveNamespace(name, owner) : nullptr;
}

BiSymbol* ResolveProcedure(const char* name, ZuRefObject* owner) {
  // Accepts only Print or a name already without parent and module. Any other name found is
  // dropped below, and the result is then null unless the registry knows the name.
  BiSymbol* found = LookupVisible(name, owner);
  if (found != nullptr && found->kind != kSymbolKeyword &&
      (found->value == kTokenPrint || (found->parent == nullptr && found->module == nullptr)))
    return found;
  // Covers the imports and the lookups after them, until the function returns.
  DeclarationHookSuppression suppressed;
  // A name qualified by its adapter is looked for there only.
  RegistryAdapterScope adapter(owner);
  found = nullptr;
  if (RegistryImportFunction(name) == 0) {
    // A function imported through its adapter belongs to it: later names
    // qualified by the adapter find it, and an image finds it there again.
    found = LookupVisible(name, owner);
    // If the import did not file the function under the owner, the first lookup misses; the second
    // finds it without one and assigns it.
    if (!found && owner && (found = LookupVisible(name, nullptr))) found->registryOwner = owner;
    if (found != nullptr && NamesEqual(name, "Print")) {
      found->value = kTokenPrint;
      found->flags |= kFlagVariadic | kFlagStatementMethod;
      MakeProgramWide(found);
    } else if (found != nullptr) {
      MakeProgramWide(found);
    }
  } else if (RegistryImportConstant(name, nullptr) == 0) {
    found = LookupVisible(name, owner);
    if (found != nullptr) MakeProgramWide(found);
  }
  if (found != nullptr) RecordOwnerNamespace(found->registryOwner);
  return found;
}

// Compares names, not symbols, over the links recorded so far, so only uses met before the call
// count.
bool IsUsedInProcedure(const char* name) {
  BiSymbol* procedure = CurrentProcedure();
  if (procedure == nullptr) return false;
  for (const SymbolLink* link = procedure->uses; link; link = link->next)
    if (link->symbol != nullptr && NamesEqual(link->symbol->name, name)) return true;
  return false;
}

// The entry stays until null is passed, and a RegistryAdapterScope that ends in between passes
// null too.
void AddRegistrySearchEntry(ZuRefObject* classLibrary) { RegistryUseAdapter(classLibrary); }
