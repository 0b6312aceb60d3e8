#include "calls/zbiobjectservices.h"

#include "broker/zynbroker.h"
#include "broker/zynclass.h"
#include "broker/zynobjectbinding.h"
#include "broker/zyntypedvalue.h"
#include "calls/zbiclassobject.h"
#include "calls/zbievents.h"
#include "calls/zbimember.h"
#include "interpreter/bibuiltin.h"
#include "symbols/biobjectref.h"

namespace {

// The broker finds the interpreter's record of a registry instance by the
// instance: the record is the key. No rebind callback is stored; the
// broker would never call it.
void RegisterExposure(ObjectRef* ref) {
  ZynBroker* broker = ZynBroker::Current();
  ZynClass* cls = ZbiRegistryClassOf(ref->classDeclaration);
  if (!broker || !cls || !ref->handle) return;
  const ZynTypedValue instance(static_cast<intptr_t>(ref->handle), cls, false, false);
  broker->RegisterExposure(reinterpret_cast<intptr_t>(ref), nullptr, instance);
}

void UnregisterExposure(ObjectRef* ref) {
  if (ZynBroker* broker = ZynBroker::Current())
    broker->UnregisterExposure(reinterpret_cast<intptr_t>(ref));
}

void ReleaseConnection(void* connection) {
  auto* binding = static_cast<ZynObjectBinding*>(connection);
  binding->Release(false);
  delete binding;
}

// The extension of the instance's registry class learns that the
// interpreter let the instance go; its answer is nobody's business here.
void NotifyExtensionRelease(ObjectRef* ref) {
  ZbiNotifyExtensionRelease(reinterpret_cast<void*>(ref->handle), ref->classDeclaration);
}

}  // namespace

void ZbiInstallObjectServices() {
  ObjectRefServices& services = GetObjectRefServices();
  services.registerExposure = RegisterExposure;
  services.unregisterExposure = UnregisterExposure;
  services.releaseConnection = ReleaseConnection;
  services.notifyExtensionRelease = NotifyExtensionRelease;
  services.freeEventSinks = ZbiFreeEventSinks;
  services.constructRegistryInstance = ZbiConstructRegistryInstance;
  services.destroyRegistryInstance = ZbiDestroyRegistryInstance;
  services.returnRegistryInstance = ZbiReturnRegistryInstance;
  RegisterBuiltIn<BuiltInSlot::BindEvents>(ZbiBindEvents);
}
