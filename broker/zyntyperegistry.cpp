/*
 * Keeps one table of built-in types for the process and an index map for each registry. The table
 * lives from the first registry to the last, counted in g_registries. Built-in entries hold a use
 * reference; registered types are entered without one and must unregister before they go.
 */
#include "broker/zyntyperegistry.h"

#include "broker/zyntype.h"
#include "broker/zyntypebuiltins.h"

namespace {

ZynType* g_builtIns[ZynBuiltInSlots] = {};
int32_t g_registries = 0;
int32_t g_nextIndex = ZynFirstRegisteredIndex;

void FillBuiltIns() {
  ZynMakeBuiltInTypes(g_builtIns);
  for (ZynType* type : g_builtIns) {
    if (!type) continue;
    type->SetState(ZynStateShared);
    type->AddRef();
  }
}

void EmptyBuiltIns() {
  // Backwards, because later built-ins were constructed from earlier ones. Each slot is cleared
  // before its release, so a lookup made meanwhile finds nothing there.
  for (int32_t i = ZynBuiltInSlots - 1; i >= 0; --i) {
    ZynType* type = g_builtIns[i];
    g_builtIns[i] = nullptr;
    ZynRelease(type);
  }
}

}  // namespace

ZynType* ZynBuiltInType(int32_t index) {
  if (index < 0 || index >= ZynBuiltInSlots) return nullptr;
  return g_builtIns[index];
}

ZynTypeRegistry::ZynTypeRegistry() {
  if (g_registries++ == 0) FillBuiltIns();
  for (int32_t i = 0; i < ZynBuiltInSlots; ++i) {
    if (!g_builtIns[i]) continue;
    g_builtIns[i]->AddRef();
    types_.Set(i, g_builtIns[i]);
  }
}

ZynTypeRegistry::~ZynTypeRegistry() {
  int32_t position = 0;
  ZuIntMapEntry* cursor = nullptr;
  intptr_t index = 0;
  while (void* entry = types_.Next(&position, &cursor, &index)) {
    auto* type = static_cast<ZynType*>(entry);
    // A type that outlives the registry keeps its index but no pointer to it.
    if (index >= ZynFirstRegisteredIndex) type->SetRegistry(nullptr, type->CachedIndex());
  }
  // Only the built-in range is released, since entries from 128 up never took a reference.
  for (int32_t i = 0; i < ZynBuiltInSlots; ++i) {
    void* entry = nullptr;
    if (types_.Lookup(i, &entry)) ZynRelease(static_cast<ZynType*>(entry));
  }
  if (--g_registries == 0) EmptyBuiltIns();
}

int32_t ZynTypeRegistry::Register(ZynType* type) {
  if (!type) return -1;
  int32_t position = 0;
  ZuIntMapEntry* cursor = nullptr;
  intptr_t index = 0;
  // A linear search in which the new type's own Equals decides. A match returns the index already
  // known and leaves the counter alone, so two equal types registered first both get 128 and the
  // next different one gets 129.
  while (void* entry = types_.Next(&position, &cursor, &index)) {
    auto* registered = static_cast<ZynType*>(entry);
    if (registered == type) return static_cast<int32_t>(index);
    if (!type->Equals(registered)) continue;
    const int32_t known = registered->CachedIndex();
    return known != -1 ? known : registered->RegistryIndex();
  }
  const int32_t fresh = g_nextIndex++;
  types_.Set(fresh, type);
  // The entry goes when the type does.
  if (type->CachedIndex() == -1) type->SetRegistry(this, fresh);
  return fresh;
}

ZynType* ZynTypeRegistry::TypeByIndex(int32_t index) {
  void* entry = nullptr;
  if (!types_.Lookup(index, &entry) || !entry) return nullptr;
  return ZynHold(static_cast<ZynType*>(entry));
}

void ZynTypeRegistry::Unregister(ZynType* type) {
  void* entry = nullptr;
  const int32_t index = type ? type->CachedIndex() : -1;
  // The entry must be this very type, so that a type sharing an index can't remove its equal.
  // Built-ins stay until the destructor.
  if (index >= ZynFirstRegisteredIndex && types_.Lookup(index, &entry) && entry == type)
    types_.Remove(index);
}
