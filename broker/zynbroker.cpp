/*
 * Makes and hands out the process's broker, introduces its adapters and views to each other, and
 * takes everything down again. AddAdapter and AddView first store the newcomer and then announce
 * it to, or import into it, a copy of the other list, so a pair meets whichever side comes first.
 * The destructor relies on order: views shut down while the adapters are still registered, and the
 * type registry goes only after both lists and the exposures are gone.
 */
#include "broker/zynbroker.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "broker/zyndefaultmixin.h"
#include "broker/zynthunk.h"
#include "broker/zyntyperegistry.h"
#include "broker/zynview.h"
#include "foundation/zuengine.h"

namespace {

ZynBroker* g_broker = nullptr;
std::atomic<int32_t> g_brokerUses{0};

}  // namespace

bool ZynNamesMatch(const ZuAtom* a, const ZuAtom* b, int32_t caseInsensitive) {
  if (a == b) return true;
  // Identical pointers, two nulls included, have matched already; a null against a name never
  // matches.
  return caseInsensitive && a && b && a->Canonical() == b->Canonical();
}

ZynBroker::ZynBroker() {
  // The symbols give back the broker objects they hold through this.
  ZuEngineServices services = ZuGetEngineServices();
  services.releaseBrokerObject = [](void* object) { ZynRelease(static_cast<ZynBase*>(object)); };
  ZuSetEngineServices(services);
  typeRegistry_ = new ZynTypeRegistry;
  // The fallback for ResolveAllocator when no adapter offers an allocator of its own.
  defaultAllocator_ = ZynAllocatorInfo{&std::malloc, &std::free, ZuIntern("malloc")};
  ZynThunkFacilityAcquire();
  ReadConfiguration();
}

ZynBroker::~ZynBroker() {
  for (int32_t i = views_.Count() - 1; i >= 0; --i) {
    auto* view = static_cast<ZynView*>(views_.At(i));
    view->AddRef();  // the view's shutdown must not end it under our feet
    view->Shutdown();
    views_.RemoveAt(i);
    view->Release();
  }
  for (int32_t i = 0; i < adapters_.Count(); ++i) {
    auto* adapter = static_cast<ZynAdapter*>(adapters_.At(i));
    adapter->AddRef();
    adapter->Shutdown();
    adapter->Release();
  }
  // Removal waits until every adapter has been shut down, so the list is still complete during
  // each Shutdown.
  for (int32_t i = adapters_.Count() - 1; i >= 0; --i) adapters_.RemoveAt(i);
  FreeExposures();
  delete defaultMixin_;
  delete typeRegistry_;
  if (extensions_) extensions_->Release();
  ZynThunkFacilityRelease();
  if (g_broker == this) {
    g_broker = nullptr;
    g_brokerUses = 0;
  }
}

ZynBroker* ZynBroker::Acquire() {
  // Either condition alone leads to a new broker, which starts with a count of 0 and leaves here
  // with 1.
  if (g_brokerUses.load() <= 0 || !g_broker) {
    g_broker = new ZynBroker;
    g_brokerUses = 0;
  }
  ++g_brokerUses;
  return g_broker;
}

ZynBroker* ZynBroker::Current() { return g_broker; }

intptr_t ZynBroker::MixinContext() {
  // A failed allocation yields context 0, and the next call tries again.
  if (!defaultMixin_) defaultMixin_ = new (std::nothrow) ZynDefaultMixin(this);
  return reinterpret_cast<intptr_t>(defaultMixin_);
}

void ZynBroker::AddAdapter(ZynAdapter* adapter) {
  if (!adapter || adapters_.Append(adapter) < 0) return;
  // The loop runs over an owning copy, so a view that changes the broker's list while importing
  // cannot upset it.
  ZynVector views(views_, true);
  for (int32_t i = 0; i < views.Count(); ++i)
    static_cast<ZynView*>(views.At(i))->AdapterRegistered(adapter);
}

void ZynBroker::AddView(ZynView* view) {
  if (!view || views_.Append(view) < 0) return;
  ZynVector adapters(adapters_, true);
  for (int32_t i = 0; i < adapters.Count(); ++i)
    view->AdapterRegistered(static_cast<ZynAdapter*>(adapters.At(i)));
}

ZynAdapter* ZynBroker::AdapterBySystem(uint16_t system) {
  for (int32_t i = 0; i < adapters_.Count(); ++i) {
    auto* adapter = static_cast<ZynAdapter*>(adapters_.At(i));
    if (adapter->SystemId() == system) {
      // The reference is taken for the caller, who must release it.
      adapter->AddRef();
      return adapter;
    }
  }
  return nullptr;
}

ZuExtensionRegistry* ZynBroker::ExtensionRegistry() {
  if (!extensions_) extensions_ = new ZuExtensionRegistry;
  return extensions_;
}
