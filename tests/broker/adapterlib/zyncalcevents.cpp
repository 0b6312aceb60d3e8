// The events of the adapter "Calc" (see zyncalcevents.h). Like the rest of
// the adapter it reaches the program only through the library services and
// virtual calls.
#include "tests/broker/adapterlib/zyncalcevents.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "broker/zynadapter.h"
#include "broker/zynclass.h"
#include "broker/zyncodedclass.h"
#include "broker/zyncodedfunction.h"
#include "broker/zyndefaultmixin.h"
#include "broker/zynevent.h"
#include "broker/zynforeign.h"
#include "broker/zynfundamental.h"
#include "broker/zynlibrary.h"
#include "broker/zynmixinbinding.h"
#include "broker/zynobjectbinding.h"
#include "broker/zyntypedvalue.h"
#include "broker/zyntyperegistry.h"

namespace {

// Lets clients receive events when a counter's value changes. AddCalcEvents publishes two
// interface classes and registers a factory for each of the two mixins below. Connect then turns a
// client's sink into a heap record whose address serves as the cookie, and Advise ties that cookie
// to one counter instance. RaiseCounterChanged looks up the advises for the counter and calls the
// sink's function through its binding. Both lists and the service pointer are file-level state
// shared by all of these steps, so nothing is raised until AddCalcEvents has run.
ZuMixinId g_eventId{"ZU:SemanticMapping.Event"};
ZuMixinId g_eventSetId{"ZU:SemanticMapping.EventSet"};

const ZynLibraryServices* g_services = nullptr;
// EventInterfaces hands out this bare array without a count; only the first two slots are ever
// filled, so the last stays null.
ZynClass* g_interfaces[3] = {nullptr, nullptr, nullptr};  // CounterEvents, CounterAlarms
ZuAtom* g_changed = nullptr;
ZuAtom* g_emptied = nullptr;
bool g_refuseConnect = false;
bool g_refuseAdvise = false;

// A connected sink: the client's sink word and the binding of its class.
struct Sink {
  intptr_t word;
  // Borrowed: Disconnect deletes the Sink but not the binding, which Raise still reads while the
  // sink is advised.
  ZynMixinBinding* binding;
};
std::vector<Sink*> g_sinks;

// The source is only compared by address. The sink is owned by g_sinks, so Unadvise has to remove
// an entry before Disconnect frees the Sink it points to.
struct Advise {
  void* source;
  ZynClass* eventInterface;
  Sink* sink;
};
std::vector<Advise> g_advises;

// Mixins are deleted by their principal through their virtual destructor;
// they come from the library's own heap.
template <class Base>
class LibraryMixin : public Base {
public:
  static void* operator new(std::size_t size) { return std::malloc(size); }
  // The virtual destructor selects this operator, so a delete issued by the program still returns
  // the memory to the heap that malloc took it from.
  static void operator delete(void* memory) { std::free(memory); }
};

class CalcEventMixin final : public LibraryMixin<ZynEventMixin> {
public:
  ZynClass* const* EventInterfaces() override { return g_interfaces; }
  int32_t Advise(ZynClass* eventInterface, const ZynObjectBinding& source,
                 intptr_t cookie) override {
    // The refusal is used up by the call that it fails; the next one succeeds again.
    if (g_refuseAdvise) {
      g_refuseAdvise = false;
      return 1;
    }
    // Duplicates are not filtered: advising the same triple twice calls the sink twice per event,
    // and each Unadvise takes away one entry.
    g_advises.push_back({source.Instance(), eventInterface, reinterpret_cast<Sink*>(cookie)});
    return 0;
  }
  int32_t Unadvise(ZynClass* eventInterface, const ZynObjectBinding& source,
                   intptr_t cookie) override {
    for (auto i = g_advises.begin(); i != g_advises.end(); ++i) {
      if (i->source == source.Instance() && i->eventInterface == eventInterface &&
          i->sink == reinterpret_cast<Sink*>(cookie)) {
        g_advises.erase(i);
        return 0;
      }
    }
    return 1;
  }
};

class CalcEventSetMixin final : public LibraryMixin<ZynEventSetMixin> {
public:
  int32_t Connect(const ZynTypedValue& sink, ZynMixinBinding* binding,
                  intptr_t* cookie) override {
    if (g_refuseConnect) {
      g_refuseConnect = false;
      return 1;
    }
    // The sink's value is the address of the word, so the word is copied out here and the typed
    // value need not outlive the call.
    auto* connected = new Sink{*static_cast<intptr_t*>(sink.Value()), binding};
    g_sinks.push_back(connected);
    *cookie = reinterpret_cast<intptr_t>(connected);
    return 0;
  }
  void Disconnect(intptr_t cookie) override {
    auto* sink = reinterpret_cast<Sink*>(cookie);
    // The cookie is looked up by address before it is used, so an unknown one is ignored without
    // being dereferenced.
    for (auto i = g_sinks.begin(); i != g_sinks.end(); ++i) {
      if (*i == sink) {
        g_sinks.erase(i);
        delete sink;
        return;
      }
    }
  }
};

template <class Mixin>
class Factory final : public ZynMixinFactory {
public:
  ZuMixin* Create(ZuExtensible* principal) override {
    auto* mixin = new Mixin;
    mixin->SetPrincipal(principal);
    return mixin;
  }
};

// Calls the sink's function that stands for the event, with the
// arguments' addresses after the sink's.
void Raise(const Advise& advise, ZuAtom* event, void* const* arguments, int32_t count) {
  for (const ZynMemberEntry* entry : advise.sink->binding->Entries()) {
    // Names are interned atoms, so comparing pointers is enough. The advise's interface plays no
    // part here: a sink whose binding has no entry for the event is passed over.
    if (!entry->source || !entry->target || entry->target->Name() != event) continue;
    auto* function = static_cast<ZynFunction*>(entry->source);
    void* self = nullptr;
    uint16_t callFlags = 0;
    void* code = function->GetImplementation(advise.sink->binding->BoundClass(),
                                             reinterpret_cast<void*>(advise.sink->word), &self,
                                             &callFlags);
    // Only code reached through the generic dispatcher can be called with these slots; for
    // anything else this sink gets no call.
    if (!code || callFlags != ZynCallGenericDispatcher) return;
    // Each slot holds the address of an argument, not its value: for Changed with 5 they are the
    // address of self and the address of the 5.
    std::vector<void*> slots{&self};
    slots.insert(slots.end(), arguments, arguments + count);
    ZynInvokeGenericDispatcher(code, function, nullptr, slots.data(), nullptr);
    return;
  }
}

void RaiseOn(void* source, ZuAtom* event, void* const* arguments, int32_t count) {
  // A handler may bind or drop sinks: raise to a copy of the advises.
  const std::vector<Advise> advises = g_advises;
  for (const Advise& advise : advises)
    if (advise.source == source) Raise(advise, event, arguments, count);
}

ZynClass* EventInterface(const char* name, const char* event, ZynType* argument) {
  const ZynLibraryServices* s = g_services;
  // The class has no constructor, duplicator or destructor and its function no entry point,
  // because it only describes the event's signature. The caller receives the class with a
  // reference to release.
  ZynCodedClass* cls = s->newCodedClass(s->intern(name), nullptr, nullptr, nullptr, nullptr, 0, 1, 0);
  ZynCodedFunction* function =
      s->newCodedFunction(s->intern(event), nullptr, 1, 1, 0, nullptr, ZynCallInstanceFirst);
  if (argument) s->addArgument(function, s->intern("Value"), argument, 0);
  s->addClassMember(cls, function);
  s->release(function);
  return cls;
}

}  // namespace

void AddCalcEvents(const ZynLibraryServices* services, ZynSimpleAdapter* calc,
                   ZynCodedClass* counter, uint16_t system) {
  // Set before the interfaces are built, since EventInterface reads it.
  g_services = services;
  g_changed = services->intern("Changed");
  g_emptied = services->intern("Emptied");
  ZynType* const i32 = services->builtInType(ZynSubSignedInt);
  g_interfaces[0] = EventInterface("CounterEvents", "Changed", i32);
  g_interfaces[1] = EventInterface("CounterAlarms", "Emptied", nullptr);
  for (ZynClass* eventInterface : {g_interfaces[0], g_interfaces[1]}) {
    services->setSystemId(eventInterface, system);
    // The adapter keeps them.
    services->addMember(calc, eventInterface);
    services->release(eventInterface);
  }
  auto* mixins = reinterpret_cast<ZynDefaultMixin*>(calc->Broker()->MixinContext());
  mixins->Register(g_eventId, counter->QualifiedName(), new Factory<CalcEventMixin>);
  mixins->Register(g_eventSetId, calc->QualifiedName(), new Factory<CalcEventSetMixin>);
}

void RaiseCounterChanged(void* counter, int32_t value) {
  if (!g_services) return;
  void* changed[] = {&value};
  RaiseOn(counter, g_changed, changed, 1);
  // Setting a counter to 0 raises Changed first and Emptied second, even if it was 0 before, as no
  // old value is compared.
  if (value == 0) RaiseOn(counter, g_emptied, nullptr, 0);
}

int32_t CalcConnectedSinks() { return static_cast<int32_t>(g_sinks.size()); }
int32_t CalcAdvisedSources() { return static_cast<int32_t>(g_advises.size()); }
// Sets a flag, not a count: two calls before a Connect still refuse just one.
void CalcRefuseNextConnect() { g_refuseConnect = true; }
void CalcRefuseNextAdvise() { g_refuseAdvise = true; }
