#pragma once
#include <cstdint>
#include <vector>

#include "broker/zynobjectbinding.h"

struct BiSymbol;
struct ObjectRef;
class ZynClass;
class ZynCodedClass;
class ZynEventMixin;
class ZynEventSetMixin;
class ZynFunction;
class ZynMixinBinding;

// What the event binding of registry objects shares between its files.

// One event interface of a class: the sink class ("InterpEventMap") that
// stands for it, and the binding of the sink class to the class's object
// system.
struct ZbiEventInterface {
  ZynClass* eventInterface;   // use reference
  ZynCodedClass* sinkClass;   // use reference
  ZynMixinBinding* binding;   // counted
};

// The event map of a class: its interfaces in the order the class lists
// them, the event functions numbered 0, 1, 2 ... across all of them.
// Counted: a class symbol's binding and every sink array using it hold it.
struct ZbiEventMap {
  std::vector<ZbiEventInterface> interfaces;
  int32_t slotCount = 0;
  int32_t holds = 1;
};

// The connection of an object to its event sources: the cookie of each
// interface that was connected and advised.
struct ZbiEventConnection {
  struct Advised {
    ZynClass* eventInterface;
    intptr_t cookie;
    bool advised;
  };
  ZynObjectBinding source;
  ZynEventMixin* events = nullptr;
  ZynEventSetMixin* eventSet = nullptr;
  std::vector<Advised> advised;
};

// The event-sink array of an object reference: one handler per event slot
// of the map it uses (its own, or its class's).
struct ZbiEventSinks {
  std::vector<BiSymbol*> handlers;
  ZbiEventMap* map = nullptr;  // one hold
  ZbiEventConnection* connection = nullptr;
};

// The event map of the class's event interfaces; none (-252 raised) when
// the class has no Event mixin or a sink class cannot be bound.
ZbiEventMap* ZbiBuildEventMap(ZynClass* cls);
// The event functions' slot, -1 for another function.
int32_t ZbiEventSlot(ZynBase* function);
// The Event mixin of the class, or none.
ZynEventMixin* ZbiEventMixinOf(ZynClass* cls);
// The event function of the name that the registry class of the class
// symbol raises (as ZbiFindEvent finds it; the class keeps it), or none.
ZynFunction* ZbiFindEventFunction(BiSymbol* classSymbol, const char* name);

// Connects the object's interfaces of the map to its event sources; false
// when a source is missing or refuses (what was connected stays, for
// ZbiFreeEventSinks to undo).
bool ZbiConnectEventSinks(ObjectRef* object, ZynClass* cls, ZbiEventSinks* sinks);
