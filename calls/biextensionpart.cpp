#include "calls/biextensionpart.h"

#include "broker/zynobjectbinding.h"
#include "calls/bicallbinding.h"
#include "calls/bieventsink.h"
#include "calls/zbiclassobject.h"
#include "calls/zbimember.h"
#include "calls/zbiregistry.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/bisym.h"
#include "values/biobjectrecord.h"

namespace {

bool IsExtensionClass(const BiSymbol* classSymbol) {
  return classSymbol && classSymbol->registryBinding &&
         classSymbol->registryBinding->extensionClass;
}

void ReleaseBinding(ZynObjectBinding* binding) {
  binding->Release(false);
  delete binding;
}

PartReferenceEntry* FindPart(ObjectRef* ref, const BiSymbol* partClass) {
  PartReferences* parts = ref->partReferences;
  for (uint64_t i = 0; parts && i < parts->count; ++i) {
    PartReferenceEntry& entry = parts->Entries()[i];
    if (entry.partClass == partClass && entry.connection) return &entry;
  }
  return nullptr;
}

// The object keeps the extension's binding as its part of the extension
// class; a part of that instance kept already stays, and the new binding
// goes.
ZynObjectBinding* KeepPart(ObjectRef* ref, BiSymbol* partClass, ZynObjectBinding* rebound) {
  void* instance = ZbiExtensionInstance(ZbiRegistryClassOf(ref->classDeclaration), rebound);
  if (!instance) instance = rebound->Instance();
  PartReferenceEntry* entry = AddEventSink(ref, reinterpret_cast<uintptr_t>(instance), partClass);
  if (entry->connection) {
    ReleaseBinding(rebound);
    return static_cast<ZynObjectBinding*>(entry->connection);
  }
  entry->connection = rebound;
  entry->partHandle = reinterpret_cast<uintptr_t>(instance);
  return rebound;
}

}  // namespace

ZynObjectBinding* MemberConnection(ObjectRef* ref, const CallCacheEntry* record,
                                   ZynObjectBinding* connection, ZynObjectBinding* rebound) {
  const bool extensionMade = rebound && rebound != connection;
  if (!record) {
    // Nothing bound: a binding the extension made on the way goes.
    if (extensionMade) ReleaseBinding(rebound);
    return connection;
  }
  BiSymbol* partClass = record->owningClass;
  if (extensionMade) return KeepPart(ref, partClass, rebound);
  if (!IsExtensionClass(partClass) || partClass == ref->classDeclaration) return connection;
  if (PartReferenceEntry* part = FindPart(ref, partClass))
    return static_cast<ZynObjectBinding*>(part->connection);
  // The member was bound for another object of the class: the extension
  // binds this one now.
  ZynObjectBinding* made = ZbiRebindForExtension(connection, ZbiRegistryClassOf(partClass));
  if (!made) RaiseError(kMethodNotFound);
  return KeepPart(ref, partClass, made);
}
