// An adapter library for the broker tests. It publishes the adapter
// "TestAdapter" (object system 7) with members of several kinds and
// versions, some with external names, and the nested adapter "Nested";
// and the adapter "Calc" (the same system) with coded functions of several
// call shapes, the coded classes Counter and Tally and a constant. It
// links none of the program's code: it builds through the broker's library
// services.
#include <cstdint>

#include "broker/zynbroker.h"
#include "broker/zynlibrary.h"
#include "foundation/zuexport.h"
#include "foundation/zuextension.h"
#include "tests/broker/adapterlib/zyncalcadapter.h"

namespace {

constexpr uint16_t kSystem = 7;

struct MemberSpec {
  const char* name;
  uint8_t kind;
  int32_t major;
  int32_t minor;
  const char* external;  // NULL: none
};

constexpr MemberSpec kMembers[] = {
    {"Item", ZynKindProperty, 1, 5, "item/ext"},
    {"Item", ZynKindProperty, 2, 0, nullptr},
    {"Value", ZynKindConstant, 1, 0, "value.x"},
    {"Calc", ZynKindFunction | 0x01, 1, 0, nullptr},
};
constexpr MemberSpec kNestedMembers[] = {
    {"Inner", ZynKindFunction, 3, 1, "inner"},
    {"Item", ZynKindProperty, 3, 0, nullptr},
};

void AddMembers(const ZynLibraryServices* services, ZynSimpleAdapter* adapter,
                const MemberSpec* specs, int count) {
  for (int i = 0; i < count; ++i) {
    const MemberSpec& spec = specs[i];
    ZynToplevel* member = services->newMember(services->intern(spec.name), spec.kind, 0,
                                              spec.major, spec.minor, spec.external);
    services->setSystemId(member, kSystem);
    services->addMember(adapter, member);
    services->release(member);
  }
}

int32_t RegisterAdapters(ZynBroker* broker, ZynVector* registered) {
  const ZynLibraryServices* services = broker->LibraryServices();
  ZynSimpleAdapter* adapter =
      services->newSimpleAdapter(broker, services->intern("TestAdapter"), 0, 0);
  ZynSimpleAdapter* nested = services->newSimpleAdapter(broker, services->intern("Nested"), 0, 0);
  services->setSystemId(adapter, kSystem);
  services->setSystemId(nested, kSystem);
  AddMembers(services, adapter, kMembers, sizeof(kMembers) / sizeof(kMembers[0]));
  AddMembers(services, nested, kNestedMembers, sizeof(kNestedMembers) / sizeof(kNestedMembers[0]));
  services->addMember(adapter, nested);
  services->release(nested);
  services->addAdapter(broker, adapter);
  services->report(registered, adapter);
  services->release(adapter);
  RegisterCalcAdapter(broker, registered, kSystem);
  return 1;
}

class TestAdapterExtension final : public ZuExtension {
public:
  intptr_t Query(int32_t query) override {
    return query == ZynQueryRegistration ? reinterpret_cast<intptr_t>(&RegisterAdapters) : 0;
  }
  void Destroy() override { delete this; }
};

}  // namespace

extern "C" ZU_EXPORT ZuExtension* ZuLibraryExtension(int32_t first, int32_t second) {
  if (first != 1 || second != 0) return nullptr;
  return new TestAdapterExtension;
}
