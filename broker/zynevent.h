#pragma once
#include <cstdint>

#include "foundation/zumixin.h"

class ZynClass;
class ZynMixinBinding;
class ZynObjectBinding;
class ZynTypedValue;

// How a class raises events to a client of another object system.
//
// The client makes, for each event interface of the class, a sink class
// whose functions stand for the interface's events, and a mixin binding of
// that sink class to the class's object system. It connects a sink (an
// instance of the sink class) through the EventSet mixin of the class's
// root adapter, which answers a cookie, and advises the interface of one
// source object with that cookie through the class's Event mixin. To raise
// an event, the adapter finds the sink class's function of the event's
// name and calls its implementation on the sink: a generic dispatcher
// (ZynInvokeGenericDispatcher), slot 0 the address of the sink, then the
// address of each event argument in order. Unadvise and Disconnect undo
// the two steps; a sink is never called after them.

// "ZU:SemanticMapping.Event" of a class that raises events.
class ZynEventMixin : public ZuMixin {
public:
  // The event interfaces of the class: classes whose functions are the
  // events (methods with the hidden self argument), null-terminated; the
  // class keeps them.
  virtual ZynClass* const* EventInterfaces() = 0;
  // The events of the interface that the source object raises go to the
  // connection of the cookie; 0, or non-zero when the source cannot.
  virtual int32_t Advise(ZynClass* eventInterface, const ZynObjectBinding& source,
                         intptr_t cookie) = 0;
  virtual int32_t Unadvise(ZynClass* eventInterface, const ZynObjectBinding& source,
                           intptr_t cookie) = 0;
};

// "ZU:SemanticMapping.EventSet" of an adapter whose classes raise events.
class ZynEventSetMixin : public ZuMixin {
public:
  // Keeps the sink (its word the sink instance, typed by the sink class)
  // with the binding of the sink class, and answers the cookie of the
  // connection; 0, or non-zero when it cannot.
  virtual int32_t Connect(const ZynTypedValue& sink, ZynMixinBinding* binding,
                          intptr_t* cookie) = 0;
  virtual void Disconnect(intptr_t cookie) = 0;
};
