// On Event for objects of registry classes: the handler bound to a slot of
// the object's event-sink array, and the dispatch of a raised event to it.
#include <cstring>
#include <string>
#include <vector>

#include "broker/zynclass.h"
#include "broker/zyncodedclass.h"
#include "broker/zynevent.h"
#include "broker/zynfunction.h"
#include "calls/zbiclassobject.h"
#include "calls/zbievents.h"
#include "calls/zbievents_internal.h"
#include "calls/zbiheld.h"
#include "calls/zbiregistry.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/bisym.h"
#include "values/biobjectrecord.h"
#include "values/bistringvalue.h"

namespace {

constexpr uint8_t kFunctionFilter = 0x3F;

// The engine's runner, installed when it starts; a test's runs in its
// place while set.
ZbiEventHandlerRunner g_runner = nullptr;
ZbiEventHandlerRunner g_override = nullptr;

bool SameInterfaces(ZynEventMixin* a, ZynEventMixin* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  ZynClass* const* x = a->EventInterfaces();
  ZynClass* const* y = b->EventInterfaces();
  for (; x && y && *x && *y; ++x, ++y)
    if (*x != *y) return false;
  return (!x || !*x) && (!y || !*y);
}

// The map of the object: its class's, made on the first binding of any
// object of the class, unless the instance's actual class raises other
// events, which give the object a map of its own. One hold for the
// caller.
ZbiEventMap* MapFor(ObjectRef* object, ZynClass* cls, RegistryBinding* binding) {
  void* instance = reinterpret_cast<void*>(object->handle);
  ZbiHeld<ZynClass> actual(cls->ActualClass(&instance));
  if (actual && actual.get() != cls &&
      !SameInterfaces(ZbiEventMixinOf(cls), ZbiEventMixinOf(actual.get())))
    return ZbiBuildEventMap(actual.get());
  if (!binding->eventMap) binding->eventMap = ZbiBuildEventMap(cls);
  ++binding->eventMap->holds;
  return binding->eventMap;
}

// The object's sink array, made and connected on its first binding.
ZbiEventSinks* SinksOf(ObjectRef* object, ZynClass* cls, RegistryBinding* binding) {
  if (object->eventSinks) return static_cast<ZbiEventSinks*>(object->eventSinks);
  ZbiEventMap* map = MapFor(object, cls, binding);
  auto* sinks = new ZbiEventSinks;
  sinks->map = map;
  sinks->handlers.assign(sinks->map->slotCount, nullptr);
  object->eventSinks = sinks;
  if (!ZbiConnectEventSinks(object, cls, sinks)) {
    object->eventSinks = nullptr;
    ZbiFreeEventSinks(sinks);
    RaiseError(kEventNotFound);
  }
  return sinks;
}

// The slot of the event of that name in the map, -1 when none.
int32_t SlotOf(const ZbiEventMap* map, const std::string& name) {
  ZuAtom* atom = ZuIntern(name.c_str());
  for (const ZbiEventInterface& entry : map->interfaces) {
    ZbiHeld<ZynToplevel> function(entry.sinkClass->FindMember(atom, true, true, 0, kFunctionFilter));
    if (function) return ZbiEventSlot(function.get());
  }
  return -1;
}

}  // namespace

void ZbiBindEvents(ObjectRef* object, BiString eventName, BiSymbol* handler) {
  const uint32_t length = eventName.length & BiStringLengthMask;
  const std::string name(length ? eventName.text : "", length);
  FreeTemporaryString(eventName.text, eventName.length);
  if (!object || !object->handle) {
    RaiseError(kObjectNotSet);
    return;
  }
  RegistryBinding* binding = ZbiRegistryBindingOf(object->classDeclaration);
  ZynClass* cls = binding ? binding->boundClass : nullptr;
  if (!cls) {
    RaiseError(kEventNotFound);
    return;
  }
  ZbiEventSinks* sinks = SinksOf(object, cls, binding);
  const int32_t slot = SlotOf(sinks->map, name);
  if (slot < 0 || slot >= static_cast<int32_t>(sinks->handlers.size())) {
    RaiseError(kEventNotFound);
    return;
  }
  sinks->handlers[slot] = handler;
}

ZynException* ZbiDispatchEvent(ZynBase* function, ZynVector*, void* const* slots,
                               void* returnStorage) {
  ObjectRef* object = slots && slots[0] ? *static_cast<ObjectRef* const*>(slots[0]) : nullptr;
  if (!object || !object->classDeclaration || !object->eventSinks) return nullptr;
  auto* sinks = static_cast<ZbiEventSinks*>(object->eventSinks);
  const int32_t slot = ZbiEventSlot(function);
  if (slot < 0 || slot >= static_cast<int32_t>(sinks->handlers.size())) return nullptr;
  BiSymbol* handler = sinks->handlers[slot];
  const ZbiEventHandlerRunner runner = g_override ? g_override : g_runner;
  if (!handler || !runner) return nullptr;
  // The first argument is the event's source.
  ZynVector arguments = static_cast<ZynFunction*>(function)->Arguments();
  std::vector<int32_t> types;
  for (int32_t k = 1; k < arguments.Count(); ++k)
    types.push_back(ZbiEventArgumentType(arguments.At(k)->Type()));
  runner(handler, object, std::span<void* const>(slots + 1, types.size()), types,
           returnStorage);
  return nullptr;
}

void ZbiSetEventHandlerRunner(ZbiEventHandlerRunner runner) { g_runner = runner; }

void ZbiOverrideEventHandlerRunner(ZbiEventHandlerRunner runner) { g_override = runner; }
