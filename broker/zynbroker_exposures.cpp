/*
 * Records which keys stand for which native instance. One table leads from a key to its exposure,
 * the other from an instance to a record that holds its class and heads a linked list of its
 * exposures. Registering and unregistering must keep tables and list in step: a record exists only
 * while it has an exposure, and both find methods return pointers that the broker goes on owning.
 */
#include <new>
#include <utility>
#include <vector>

#include "broker/zynbroker.h"
#include "broker/zynclass.h"
#include "broker/zynobjectref.h"
#include "broker/zyntypedvalue.h"

namespace {

ZynClass* Hold(ZynClass* cls) {
  if (cls) cls->AddRef();
  return cls;
}

void FreeExposure(ZynExposure* exposure) {
  ZynRelease(exposure->keyClass);
  delete exposure;
}

void FreeExposedInstance(ZynExposedInstance* exposed) {
  ZynRelease(exposed->cls);
  delete exposed;
}

// The (key, value) pairs of a table, so that the caller may empty it.
std::vector<std::pair<intptr_t, void*>> Entries(const ZuIntMap& table) {
  std::vector<std::pair<intptr_t, void*>> entries;
  int32_t position = 0;
  ZuIntMapEntry* cursor = nullptr;
  intptr_t key = 0;
  while (void* value = table.Next(&position, &cursor, &key)) entries.emplace_back(key, value);
  return entries;
}

}  // namespace

ZynExposure* ZynBroker::FindExposure(intptr_t key) const {
  void* exposure = nullptr;
  exposuresByKey_.Lookup(key, &exposure);
  return static_cast<ZynExposure*>(exposure);
}

ZynExposedInstance* ZynBroker::FindExposedInstance(void* instance) const {
  void* exposed = nullptr;
  exposuresByInstance_.Lookup(reinterpret_cast<intptr_t>(instance), &exposed);
  return static_cast<ZynExposedInstance*>(exposed);
}

void ZynBroker::RegisterExposure(intptr_t key, ZynExposureCallback callback,
                                 const ZynTypedValue& value, ZynClass* keyClass) {
  // The value's storage holds the instance pointer. If either is null the call ends here, before
  // an older exposure of the key is touched.
  void* word = value.Value();
  void* instance = word ? *static_cast<void**>(word) : nullptr;
  if (!instance) return;
  // A key may be reused for another instance (the interpreter recycles its
  // object-reference records): its old exposure must not linger.
  UnregisterExposure(key);
  // Looked up only after the unregistering, which may just have freed this very instance's record.
  ZynExposedInstance* exposed = FindExposedInstance(instance);
  const bool created = !exposed;
  if (created) {
    exposed = new (std::nothrow) ZynExposedInstance{instance, nullptr, nullptr};
    if (!exposed) return;
    // The class is taken once, when the record is made; later exposures of the same instance do
    // not change it.
    exposed->cls = Hold(ZynObjectRef::ClassOf(value.Type()));
    if (!exposuresByInstance_.Set(reinterpret_cast<intptr_t>(instance), exposed)) {
      FreeExposedInstance(exposed);
      return;
    }
  }
  // The new exposure already points to the current head but is linked in only once the key table
  // has accepted it, so a failure leaves the list as it was.
  auto* exposure =
      new (std::nothrow) ZynExposure{key, callback, exposed->exposures, exposed, Hold(keyClass)};
  if (exposure && exposuresByKey_.Set(key, exposure)) {
    exposed->exposures = exposure;
    return;
  }
  if (exposure) FreeExposure(exposure);
  // Only a record made by this call is undone; an older one still serves its other exposures.
  if (created) {
    exposuresByInstance_.Remove(reinterpret_cast<intptr_t>(instance));
    FreeExposedInstance(exposed);
  }
}

void ZynBroker::UnregisterExposure(intptr_t key) {
  ZynExposure* exposure = FindExposure(key);
  if (!exposure) return;
  exposuresByKey_.Remove(key);
  // Read now, because the loop below frees the exposure.
  ZynExposedInstance* exposed = exposure->exposed;
  // Walking the links rather than the nodes treats head and middle alike: to remove A from B, A,
  // the link ends up at B's next field and is set to what followed A.
  for (ZynExposure** link = &exposed->exposures; *link;) {
    ZynExposure* current = *link;
    if (current->key != key) {
      link = &current->next;
      continue;
    }
    *link = current->next;
    FreeExposure(current);
  }
  if (exposed->exposures) return;
  exposuresByInstance_.Remove(reinterpret_cast<intptr_t>(exposed->instance));
  FreeExposedInstance(exposed);
}

// Works on copies of the entries because the loops empty the tables. The exposures are not
// unlinked one by one, since the records that head their lists are freed right after.
void ZynBroker::FreeExposures() {
  for (const auto& [key, exposure] : Entries(exposuresByKey_)) {
    exposuresByKey_.Remove(key);
    FreeExposure(static_cast<ZynExposure*>(exposure));
  }
  for (const auto& [instance, exposed] : Entries(exposuresByInstance_)) {
    exposuresByInstance_.Remove(instance);
    FreeExposedInstance(static_cast<ZynExposedInstance*>(exposed));
  }
}
