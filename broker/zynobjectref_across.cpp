#include "broker/zynbroker.h"
#include "broker/zynclass.h"
#include "broker/zynmixinbinding.h"
#include "broker/zynobjectref.h"
#include "broker/zyntypedvalue.h"

namespace {

// A class held for the length of a conversion.
class HeldClass {
public:
  explicit HeldClass(ZynClass* cls) : cls_(cls) {}
  ~HeldClass() { ZynRelease(cls_); }
  HeldClass(const HeldClass&) = delete;
  HeldClass& operator=(const HeldClass&) = delete;
  ZynClass* get() const { return cls_; }

private:
  ZynClass* cls_;
};

// A proxy made before for the instance in the system: the key of one of
// its exposures whose class is of that system.
ZynExposure* ReusableProxy(ZynBroker* broker, void* instance, uint16_t system) {
  ZynExposedInstance* exposed = broker->FindExposedInstance(instance);
  for (ZynExposure* exposure = exposed ? exposed->exposures : nullptr; exposure;
       exposure = exposure->next) {
    if (exposure->keyClass && exposure->keyClass->SystemId() == system) return exposure;
  }
  return nullptr;
}

// A new proxy of the target's system for the instance of the class, from
// the Exposure mixin of that system's adapter; none on failure.
void* NewProxy(ZynBroker* broker, void* instance, ZynClass* cls, ZynClass* target, intptr_t word,
               ZynClass** proxyClass) {
  ZynAdapter* adapter = broker->AdapterBySystem(target->SystemId());
  if (!adapter) return nullptr;
  auto* exposure = static_cast<ZynExposureMixin*>(adapter->Mixin(ZynExposureMixinId, ZuMixinOwner()));
  void* proxy = nullptr;
  if (exposure) {
    ZynMixinIdList required = nullptr;
    ZynMixinIdList allowed = nullptr;
    cls->Query7(&required);
    cls->Query8(&allowed);
    ZynMixinBinding* binding = ZynMixinBinding::Obtain(cls, target, required, allowed, nullptr, 0);
    proxy = exposure->CreateProxy(instance, cls, binding, word, proxyClass);
    if (binding) binding->Release();
  }
  adapter->Release();
  return proxy;
}

}  // namespace

int32_t ZynConvertObjectAcrossSystems(ZynBroker* broker, const ZynTypedValue& source,
                                      ZynClass* target, int32_t cast, ZynTypedValue* out,
                                      int32_t reuse, intptr_t word) {
  void* value = source.Value();
  void* instance = value ? *static_cast<void**>(value) : nullptr;
  if (!instance) {
    out->Set(0, target, false, false);
    return 1;
  }
  ZynClass* sourceClass = ZynObjectRef::ClassOf(source.Type());
  if (!broker || !target || !sourceClass) return 0;
  if (sourceClass->SystemId() == target->SystemId()) {
    out->Set(reinterpret_cast<intptr_t>(target->Cast(sourceClass, instance, 1, 1)), target, false,
             false);
    return 1;
  }
  HeldClass actual(sourceClass->ActualClass(&instance));
  ZynClass* cls = actual.get() ? actual.get() : sourceClass;

  // The instance is itself an exposure of a native instance of the
  // target's system: that instance is the answer.
  if (ZynExposure* exposure = broker->FindExposure(reinterpret_cast<intptr_t>(instance))) {
    ZynClass* nativeClass = exposure->exposed->cls;
    void* native = exposure->exposed->instance;
    if (nativeClass && nativeClass->SystemId() == target->SystemId()) {
      if (cast && nativeClass != target) {
        native = target->Cast(nativeClass, native, 1, 0);
        if (!native) return 0;
        nativeClass = target;
      }
      nativeClass->AcquireInstance(native);
      out->Set(reinterpret_cast<intptr_t>(native), nativeClass, false, false);
      return 1;
    }
  }

  void* proxy = nullptr;
  ZynClass* proxyClass = nullptr;
  const ZynExposure* reused = reuse ? ReusableProxy(broker, instance, target->SystemId()) : nullptr;
  if (reused) {
    proxy = reinterpret_cast<void*>(reused->key);
    proxyClass = reused->keyClass;
  } else {
    proxy = NewProxy(broker, instance, cls, target, word, &proxyClass);
    if (!proxy) return 0;
  }
  if (cast && proxyClass != target) {
    void* converted = proxyClass ? target->Cast(proxyClass, proxy, 1, 0) : nullptr;
    if (!converted) {
      // A proxy made for this conversion is not kept.
      if (!reused && proxyClass) proxyClass->ReleaseInstance(proxy);
      return 0;
    }
    proxy = converted;
    proxyClass = target;
  }
  if (reused) proxyClass->AcquireInstance(proxy);
  out->Set(reinterpret_cast<intptr_t>(proxy), proxyClass, false, false);
  return 1;
}
