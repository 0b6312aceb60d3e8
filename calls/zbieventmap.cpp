// The event map of a registry class: a sink class per event interface,
// whose functions stand for the events and lead to ZbiDispatchEvent.
#include <atomic>

#include "broker/zynargument.h"
#include "broker/zyncodedclass.h"
#include "broker/zyncodedfunction.h"
#include "broker/zyncodeword.h"
#include "broker/zynevent.h"
#include "broker/zynmixinbinding.h"
#include "broker/zyntype.h"
#include "broker/zyntyperegistry.h"
#include "calls/zbievents.h"
#include "calls/zbievents_internal.h"
#include "calls/zbiheld.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuclass.h"
#include "foundation/zuerror.h"

namespace {

// Builds the event map of a class and frees it again. For each interface that the Event mixin
// lists, a sink class gets one function per event, and a binding of the sink to the class's root
// adapter ties those functions to the interface. The slot numbers run on through the map's
// slotCount across interfaces. When an event fires, ZbiEventSlot reads the number back from the
// function, and that number picks the handler in an object's sink array.
constexpr uint8_t kFunctionFilter = 0x3F;
constexpr uint32_t kHiddenSelf = ZynArgHidden | ZynArgSelf;
constexpr int32_t kMalformedEvent = 5786;

// An event of a sink class: the interface's event with its slot number,
// implemented by ZbiDispatchEvent.
class ZbiEventFunction final : public ZynCodedFunction {
public:
  ZbiEventFunction(ZuAtom* name, ZynType* returnType, uint32_t flags, int32_t slot)
      : ZynCodedFunction(name, returnType, true, true, flags,
                         reinterpret_cast<void*>(&ZbiDispatchEvent), ZynCallGenericDispatcher),
        slot_(slot) {}

  static ZuClassDescriptor* ClassDescriptor() {
    static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
    return ZuEnsureClassDescriptor(descriptor, "ZbiEventFunction",
                                   &ZynCodedFunction::ClassDescriptor);
  }
  ZuClassDescriptor* GetClassDescriptor() const override { return ClassDescriptor(); }

  int32_t Slot() const { return slot_; }

private:
  // Index into ZbiEventSinks::handlers, so it must stay unique across all interfaces of one map.
  int32_t slot_;
};

// An event must be a method whose first argument is the hidden self.
void CheckEvent(ZynFunction* event, const ZynVector& arguments) {
  const bool method = (event->Flags() & ZynFunctionMethod) != 0;
  ZynBase* self = arguments.Count() > 0 ? arguments.At(0) : nullptr;
  // Comparing with the whole mask demands both flags; an argument that is only hidden or only self
  // does not pass.
  const bool hiddenSelf = self && (self->Flags() & kHiddenSelf) == kHiddenSelf && self->Type() &&
                          self->Type()->RegistryIndex() == ZynIndexObjectReference;
  if (!method || !hiddenSelf) InternalError(-1, kMalformedEvent, "bicrint");
}

// Adds the sink's function of the event with the next slot number.
void AddEventFunction(ZynCodedClass* sink, ZynFunction* event, int32_t* counter) {
  ZynVector arguments = event->Arguments();
  CheckEvent(event, arguments);
  // The counter is the map's own slotCount: interfaces with 3 and 2 events get slots 0 to 2 and 3
  // to 4, and slotCount ends at 5.
  auto* function = new ZbiEventFunction(event->Name(), event->Type(),
                                        event->Flags(), (*counter)++);
  // Starts at 1 because argument 0 is the hidden self that CheckEvent looked at.
  for (int32_t k = 1; k < arguments.Count(); ++k) {
    ZynBase* argument = arguments.At(k);
    function->AddArgument(new ZynArgument(argument->Name(), argument->Type(), argument->Flags()));
  }
  sink->AddMember(function);
}

// The sink class of the interface, bound to the class's object system.
bool AddInterface(ZbiEventMap* map, ZynClass* cls, ZynClass* eventInterface) {
  ZynVector events = eventInterface->Members(true, kFunctionFilter);
  // An interface without events succeeds but leaves no entry, so ZbiConnectEventSinks never
  // connects it.
  if (events.Count() == 0) return true;
  auto* sink = new ZynCodedClass(ZuIntern("InterpEventMap"), nullptr, nullptr, nullptr, nullptr, 0,
                                 0, 0);
  // This use passes to the map entry at the end, or is given back below when the binding fails.
  sink->AddRef();
  for (int32_t i = 0; i < events.Count(); ++i)
    AddEventFunction(sink, static_cast<ZynFunction*>(events.At(i)), &map->slotCount);
  auto* peer = static_cast<ZynToplevel*>(cls->RootAdapter());
  ZynMixinBinding* binding = ZynMixinBinding::Obtain(sink, peer, nullptr, nullptr, nullptr, 0);
  if (!binding) {
    sink->Release();
    return false;
  }
  binding->SetMappedClass(eventInterface);
  for (int32_t i = 0; i < events.Count(); ++i) {
    ZbiHeld<ZynToplevel> function(
        sink->FindMember(events.At(i)->Name(), false, false, 0, kFunctionFilter));
    binding->AddEntry(function.get(), nullptr);
  }
  binding->MapMembers(true, true, nullptr, 0);
  // The entry keeps its own use of the interface; the binding's use is the one Obtain gave.
  eventInterface->AddRef();
  map->interfaces.push_back({eventInterface, sink, binding});
  return true;
}

}  // namespace

ZynEventMixin* ZbiEventMixinOf(ZynClass* cls) {
  return static_cast<ZynEventMixin*>(cls->Mixin(ZynEventMixinId, ZuMixinOwner()));
}

ZbiEventMap* ZbiBuildEventMap(ZynClass* cls) {
  ZynEventMixin* events = ZbiEventMixinOf(cls);
  if (!events) {
    RaiseError(kEventNotFound);
    return nullptr;
  }
  auto* map = new ZbiEventMap;
  // A null list counts as an empty one and yields a map with no slots, whereas a missing mixin
  // raises the error.
  for (ZynClass* const* i = events->EventInterfaces(); i && *i; ++i) {
    if (AddInterface(map, cls, *i)) continue;
    // The new map has a single hold, so this frees it together with the interfaces already added.
    ZbiReleaseEventMap(map);
    RaiseError(kEventNotFound);
    return nullptr;
  }
  return map;
}

int32_t ZbiEventSlot(ZynBase* function) {
  // The class check must come before the cast, since callers may pass a function of another kind.
  if (!function || !function->IsA(ZbiEventFunction::ClassDescriptor())) return -1;
  return static_cast<ZbiEventFunction*>(function)->Slot();
}

void ZbiReleaseEventMap(ZbiEventMap* map) {
  // With two holds the first call only lowers the count to 1; the second goes on to free the
  // entries.
  if (!map || --map->holds > 0) return;
  for (ZbiEventInterface& entry : map->interfaces) {
    entry.binding->Release();
    entry.sinkClass->Release();
    entry.eventInterface->Release();
  }
  delete map;
}
