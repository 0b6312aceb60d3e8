#include "broker/zynlibrary.h"

#include "broker/zynbroker.h"
#include "foundation/zuclass.h"

ZuClassDescriptor* ZynLibraryMember::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynLibraryMember", &ZynToplevel::ClassDescriptor);
}

ZuClassDescriptor* ZynLibraryMember::GetClassDescriptor() const { return ClassDescriptor(); }

namespace {

template <class Object>
Object* Held(Object* object) {
  if (object) object->AddRef();
  return object;
}

ZynSimpleAdapter* NewSimpleAdapter(ZynBroker* broker, ZuAtom* name, uint32_t flags,
                                   uint16_t buckets) {
  return Held(new ZynSimpleAdapter(broker, name, flags, buckets));
}

ZynToplevel* NewMember(ZuAtom* name, uint8_t kind, uint32_t flags, int32_t major,
                       int32_t minor, const char* externalName) {
  auto* member = new ZynLibraryMember(name, kind, flags, major, minor);
  if (member && externalName) member->SetExternalName(ZuWString(externalName));
  return Held(member);
}

const ZynLibraryServices kServices = {
    .intern = [](const char* name) { return ZuIntern(name); },
    .newSimpleAdapter = NewSimpleAdapter,
    .newMember = NewMember,
    .setSystemId = [](ZynToplevel* object, uint16_t system) { object->SetSystemId(system); },
    .addMember = [](ZynSimpleAdapter* adapter, ZynToplevel* member) { adapter->AddMember(member); },
    .addAdapter = [](ZynBroker* broker, ZynAdapter* adapter) { broker->AddAdapter(adapter); },
    .report = [](ZynVector* registered, ZynAdapter* adapter) {
      if (registered) registered->Append(adapter);
    },
    .release = [](ZynBase* object) { ZynRelease(object); },
};

}  // namespace

const ZynLibraryServices* ZynBroker::LibraryServices() { return &kServices; }
