/*
 * Carries the symbol tables' questions to the class registry and its answers back. Each function
 * fetches the service table, checks that both the table and the wanted entry exist, and calls the
 * entry, usually with the declaration of the module current at that moment, so the right module
 * must be current before a call. Imports run both ways: the function hands over declaring
 * callbacks of the symbol tables, through which the registry enters what it finds.
 */
#include "symbols/biregistry.h"

#include "foundation/zuengine.h"
#include "symbols/biclassmember.h"
#include "symbols/biprocdecl.h"
#include "symbols/biregistryconst.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"

namespace {

// Read afresh on every call, so a table hung in or taken away later counts from the next question
// on.
const ZbiRegistryServices* Registry() { return ZuGetEngineServices().registry; }

// Null when no module is current; the functions below pass that on as it is, so an entry can be
// asked with a null module.
ZiDecl* CurrentModuleDecl() {
  BiSymbol* module = CurrentModule();
  return module != nullptr ? module->decl : nullptr;
}

const RegistryDeclarers& MemberDeclarers() {
  // Built on first use and kept until the program ends, so the reference given to an import stays
  // valid. The initializer is positional and must follow the field order of RegistryDeclarers.
  static const RegistryDeclarers declarers = {DeclareRegistryProperty,
                                              DeclareRegistryIndexedProperty, DeclareProcedure,
                                              DeclareParameter};
  return declarers;
}

}  // namespace

// Table and entry are tested apart, since a table may be filled only in part; the call is reached
// only when both are there.
bool RegistryIsClass(const char* name) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->isRegistryClass &&
         registry->isRegistryClass(CurrentModuleDecl(), name);
}

ZuRefObject* RegistryClassAdapter(const char* name) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->classAdapter ? registry->classAdapter(CurrentModuleDecl(), name)
                                            : nullptr;
}

bool RegistryClassDerivesFrom(const char* className, const char* baseName) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->classDerivesFrom &&
         registry->classDerivesFrom(CurrentModuleDecl(), className, baseName);
}

bool RegistryIsAssignableClass(BiSymbol* target, BiSymbol* source) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->isAssignableClass && registry->isAssignableClass(target, source);
}

// The -1 for a missing service is the same answer as for an unknown class, so a caller cannot tell
// the two apart.
int32_t RegistryImportClass(const char* name, BiSymbol* classSymbol) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->importClass
             ? registry->importClass(CurrentModuleDecl(), name, MemberDeclarers(), classSymbol)
             : -1;
}

BiSymbol* RegistryImportType(const char* name) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->importType ? registry->importType(CurrentModuleDecl(), name)
                                          : nullptr;
}

// The class symbol goes in and comes out: its registryBinding picks the registry class to search,
// and the pointer may be replaced by the class that holds the member. Callers must go on with the
// value left after the call, and must pass a class symbol that is not null, as its binding is read
// without a test.
bool RegistryImportClassMember(BiSymbol** classSymbol, const char* name) {
  constexpr bool kUseExtensions = true;
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->importClassMember &&
         registry->importClassMember((*classSymbol)->registryBinding, name, MemberDeclarers(),
                                     classSymbol, kUseExtensions);
}

bool RegistryFindEvent(BiSymbol* classSymbol, const char* name) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->findEvent && registry->findEvent(classSymbol, name);
}

// A null answer means either that no parameter clashes or that there was no registry to ask;
// whether the event exists is a question for RegistryFindEvent.
const BiSymbol* RegistryEventParameterMismatch(BiSymbol* classSymbol, const char* name,
                                               const BiSymbol* handler) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->eventParameterMismatch
             ? registry->eventParameterMismatch(classSymbol, name, handler)
             : nullptr;
}

// Without a registry the first call gives null and leaves the index untouched, so a loop that runs
// until null ends at once.
const char* RegistryNextBaseClassName(BiSymbol* classSymbol, int32_t* index) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->nextBaseClassName
             ? registry->nextBaseClassName(classSymbol, index)
             : nullptr;
}

// When the service is missing, the two out parameters are not written; read them only after a 0.
int32_t RegistryObjectConstant(BiSymbol* variable, const char** className, uintptr_t* handle) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->objectConstant
             ? registry->objectConstant(variable, className, handle)
             : -1;
}

// Here the name comes before the module, the reverse of importClass, and only the procedure and
// parameter declarers go along.
int32_t RegistryImportFunction(const char* name) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->importFunction
             ? registry->importFunction(name, CurrentModuleDecl(), DeclareProcedure,
                                        DeclareParameter)
             : -1;
}

int32_t RegistryImportConstant(const char* name, BiSymbol* symbol) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->importConstant
             ? registry->importConstant(name, CurrentModuleDecl(), DeclareRegistryConstant,
                                        symbol)
             : -1;
}

int32_t RegistryVisitAdapter(const char* name) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->visitAdapter
             ? registry->visitAdapter(name, CurrentModuleDecl(), DefineNamespaceName)
             : -1;
}

ZuRefObject* RegistryLookupAdapter(const char* name, const char* path) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->lookupAdapter
             ? registry->lookupAdapter(name, path, CurrentModuleDecl(), DefineNamespaceName)
             : nullptr;
}

// A null adapter is passed on and not filtered out, because it is the request to remove the
// entries; RegistryAdapterScope ends with it.
void RegistryUseAdapter(ZuRefObject* adapter) {
  const ZbiRegistryServices* registry = Registry();
  if (registry && registry->useAdapter) registry->useAdapter(CurrentModuleDecl(), adapter);
}

ZuRefObject* RegistryOwnerContainer(ZuRefObject* owner) {
  const ZbiRegistryServices* registry = Registry();
  return registry && registry->ownerContainer ? registry->ownerContainer(owner) : nullptr;
}
