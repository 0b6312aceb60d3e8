// The event-sink array of an object and its connection to the object's
// event sources.
#include "broker/zynclass.h"
#include "broker/zyncodedclass.h"
#include "broker/zynevent.h"
#include "broker/zynmixinbinding.h"
#include "broker/zynmixinids.h"
#include "broker/zyntypedvalue.h"
#include "calls/zbievents.h"
#include "calls/zbievents_internal.h"
#include "values/biobjectrecord.h"

namespace {

// Connects an object to its event sources and undoes that when its sink array is freed. Each
// interface of the map goes through two steps, Connect, which yields a cookie, and Advise, which
// uses it; the advised list records how far each one got. Disconnect relies on that record to take
// back just the steps that succeeded.
void Disconnect(ZbiEventConnection* connection) {
  for (const ZbiEventConnection::Advised& entry : connection->advised) {
    if (entry.advised)
      connection->events->Unadvise(entry.eventInterface, connection->source, entry.cookie);
    connection->eventSet->Disconnect(entry.cookie);
  }
  connection->advised.clear();
}

}  // namespace

bool ZbiConnectEventSinks(ObjectRef* object, ZynClass* cls, ZbiEventSinks* sinks) {
  if (!sinks->connection) sinks->connection = new ZbiEventConnection;
  ZbiEventConnection* connection = sinks->connection;
  void* instance = reinterpret_cast<void*>(object->handle);
  ZynMixinBinding* binding = ZynMixinBinding::Obtain(cls, nullptr, nullptr, nullptr, nullptr, 0);
  connection->source.Set(binding, instance, 0, ZynBindingKeeps);
  if (binding) binding->Release();
  connection->events = ZbiEventMixinOf(cls);
  ZynBase* root = cls->RootAdapter();
  connection->eventSet =
      root ? static_cast<ZynEventSetMixin*>(root->Mixin(ZynEventSetMixinId, ZuMixinOwner()))
           : nullptr;
  // Leaving before any entry is recorded keeps Disconnect's loop empty, so it never uses a null
  // mixin.
  if (!connection->events || !connection->eventSet) return false;
  for (const ZbiEventInterface& entry : sinks->map->interfaces) {
    // The sink is the interpreter's object reference, typed by the sink class.
    const ZynTypedValue sink(reinterpret_cast<intptr_t>(object), entry.sinkClass, false, false);
    intptr_t cookie = 0;
    if (connection->eventSet->Connect(sink, entry.binding, &cookie) != 0) return false;
    // Recorded before Advise so that a refusal still leaves the cookie to disconnect. If the
    // second of two interfaces refuses, both are disconnected but only the first is unadvised.
    connection->advised.push_back({entry.eventInterface, cookie, false});
    if (connection->events->Advise(entry.eventInterface, connection->source, cookie) != 0)
      return false;
    connection->advised.back().advised = true;
  }
  return true;
}

void ZbiFreeEventSinks(void* sinks) {
  auto* array = static_cast<ZbiEventSinks*>(sinks);
  if (!array) return;
  if (array->connection) {
    // Must precede the map's release: the advised entries hold plain interface pointers, and the
    // map holds the uses behind them.
    Disconnect(array->connection);
    delete array->connection;
  }
  ZbiReleaseEventMap(array->map);
  delete array;
}
