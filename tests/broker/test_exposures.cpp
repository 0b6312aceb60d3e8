#include <gtest/gtest.h>

#include "broker/zynmixinids.h"
#include "broker/zynobjectref.h"
#include "broker/zyntypedvalue.h"
#include "tests/broker/mixin_fixture.h"
#include "tests/broker/type_fixture.h"

namespace {

// Makes the proxies of the "Far" system: always the same one, of the class
// the test sets; remembers the class of the binding it was given.
struct ProxyMaker {
  int made = 0;
  void* proxy = nullptr;
  ZynClass* proxyClass = nullptr;
  ZynClass* boundClass = nullptr;
};
ProxyMaker g_maker;

class TestExposure : public ZynExposureMixin {
public:
  explicit TestExposure(ZuExtensible* principal) { SetPrincipal(principal); }
  void* CreateProxy(void*, ZynClass*, ZynMixinBinding* binding, intptr_t,
                    ZynClass** proxyClass) override {
    ++g_maker.made;
    g_maker.boundClass = binding ? binding->BoundClass() : nullptr;
    *proxyClass = g_maker.proxyClass;
    return g_maker.proxy;
  }
};

// The process's broker with the class Interp (system 0x100) of this
// program, the native class Native (0x200) derived from NativeBase, and
// the adapter "Far" (0x300) with the class FarClass, whose Exposure mixin
// makes proxies.
class ExposureTest : public TypeTest {
protected:
  void SetUp() override {
    TypeTest::SetUp();
    g_maker = ProxyMaker{};
    broker = broker_.get();
    interp = Class("Interp", 0x100);
    nativeBase = Class("NativeBase", 0x200);
    native = Class("Native", 0x200);
    native->AddBase(nativeBase);
    far = AddTestAdapter(broker, "Far", 0x300);
    farClass = Class("FarClass", 0x300);
    g_maker.proxy = &proxyObject;
    g_maker.proxyClass = farClass;
  }
  void TearDown() override {
    broker_.reset();  // ends every exposure while the classes live
    for (TestClass* cls : classes_) cls->Release();
    TypeTest::TearDown();
  }
  TestClass* Class(const char* name, uint16_t system) {
    auto* cls = new TestClass(name, system);
    cls->AddRef();
    classes_.push_back(cls);
    return cls;
  }
  void GiveFarAnExposureMixin() {
    DefaultMixinOf(broker)->Register(
        ZynExposureMixinId, ZuIntern("/Far"),
        new TestFactory([](ZuExtensible* p) { return new TestExposure(p); }, nullptr));
  }
  static ZynTypedValue Value(void* instance, ZynClass* cls) {
    return ZynTypedValue(reinterpret_cast<intptr_t>(instance), cls, false, false);
  }
  static void* Word(const ZynTypedValue& value) { return *static_cast<void**>(value.Value()); }
  std::vector<intptr_t> KeysOf(void* instance) const {
    std::vector<intptr_t> keys;
    ZynExposedInstance* exposed = broker->FindExposedInstance(instance);
    for (ZynExposure* e = exposed ? exposed->exposures : nullptr; e; e = e->next)
      keys.push_back(e->key);
    return keys;
  }

  ZynBroker* broker = nullptr;
  TestClass *interp = nullptr, *nativeBase = nullptr, *native = nullptr, *farClass = nullptr;
  ZynSimpleAdapter* far = nullptr;
  int proxyObject = 0;
  int instance = 0;
  std::vector<TestClass*> classes_;
};

// Exposures of one instance stack newest first; the instance's record, and
// its hold on the class, go with its last exposure; a reused key leaves its
// old instance.
TEST_F(ExposureTest, ExposuresComeAndGoPerKey) {
  const int32_t classHolds = native->References();
  int other = 0;
  broker->RegisterExposure(1, nullptr, Value(&instance, native));
  broker->RegisterExposure(2, nullptr, Value(&instance, native));
  broker->RegisterExposure(3, nullptr, Value(nullptr, native));  // a null instance: nothing
  EXPECT_EQ(KeysOf(&instance), (std::vector<intptr_t>{2, 1}));
  EXPECT_EQ(broker->FindExposure(3), nullptr);
  EXPECT_EQ(broker->FindExposedInstance(&instance)->cls, native);
  EXPECT_EQ(native->References(), classHolds + 1);

  broker->RegisterExposure(2, nullptr, Value(&other, native));
  EXPECT_EQ(KeysOf(&instance), (std::vector<intptr_t>{1}));
  EXPECT_EQ(KeysOf(&other), (std::vector<intptr_t>{2}));
  EXPECT_EQ(broker->FindExposure(2)->exposed->instance, &other);

  broker->UnregisterExposure(99);  // unknown: nothing
  broker->UnregisterExposure(1);
  EXPECT_EQ(broker->FindExposedInstance(&instance), nullptr);
  EXPECT_EQ(broker->FindExposure(1), nullptr);
  broker->UnregisterExposure(2);
  EXPECT_EQ(broker->FindExposedInstance(&other), nullptr);
  EXPECT_EQ(native->References(), classHolds);

  // Those left at the broker's end are freed with it.
  broker->RegisterExposure(4, nullptr, Value(&instance, native), farClass);
  EXPECT_EQ(native->References(), classHolds + 1);
  broker_.reset();
  EXPECT_EQ(native->References(), classHolds);
}

// A null instance converts to null; within one system the target class
// casts the instance.
TEST_F(ExposureTest, NullAndSameSystemNeedNoProxy) {
  ZynTypedValue out;
  ASSERT_EQ(ZynConvertObjectAcrossSystems(broker, Value(nullptr, interp), farClass, 1, &out, 1, 0), 1);
  EXPECT_EQ(Word(out), nullptr);
  EXPECT_EQ(out.Type(), farClass->Type());

  ASSERT_EQ(ZynConvertObjectAcrossSystems(broker, Value(&instance, native), nativeBase, 1, &out, 1, 0), 1);
  EXPECT_EQ(Word(out), &instance);
  EXPECT_EQ(g_maker.made, 0);
}

// An exposure key of this program converts back to the native instance it
// stands for (cast to the target class), which the class then holds.
TEST_F(ExposureTest, AnExposureConvertsBackToItsNativeInstance) {
  int record = 0;  // the object-reference record of this program
  broker->RegisterExposure(reinterpret_cast<intptr_t>(&record), nullptr, Value(&instance, native));
  ZynTypedValue out;
  ASSERT_EQ(ZynConvertObjectAcrossSystems(broker, Value(&record, interp), native, 1, &out, 1, 0), 1);
  EXPECT_EQ(Word(out), &instance);
  EXPECT_EQ(native->acquired, 1);

  ASSERT_EQ(ZynConvertObjectAcrossSystems(broker, Value(&record, interp), nativeBase, 1, &out, 1, 0), 1);
  EXPECT_EQ(Word(out), &instance);
  EXPECT_EQ(out.Type(), nativeBase->Type());
  EXPECT_EQ(nativeBase->acquired, 1);
  EXPECT_EQ(g_maker.made, 0);
}

// Otherwise the target system's Exposure mixin makes a proxy with a
// binding of the instance's class; none without that adapter or mixin.
TEST_F(ExposureTest, AProxyComesFromTheTargetSystemsExposureMixin) {
  ZynTypedValue out;
  AddTestAdapter(broker, "Bare", 0x500);
  auto* bare = Class("BareClass", 0x500);
  EXPECT_EQ(ZynConvertObjectAcrossSystems(broker, Value(&instance, interp), bare, 1, &out, 1, 0), 0);
  auto* lonely = Class("Lonely", 0x400);
  EXPECT_EQ(ZynConvertObjectAcrossSystems(broker, Value(&instance, interp), lonely, 1, &out, 1, 0), 0);

  GiveFarAnExposureMixin();
  ASSERT_EQ(ZynConvertObjectAcrossSystems(broker, Value(&instance, interp), farClass, 1, &out, 1, 0), 1);
  EXPECT_EQ(Word(out), &proxyObject);
  EXPECT_EQ(out.Type(), farClass->Type());
  EXPECT_EQ(g_maker.made, 1);
  EXPECT_EQ(g_maker.boundClass, interp);
  EXPECT_EQ(farClass->acquired, 0);  // a new proxy comes with its hold
}

// A proxy that does not cast into the target class is given back.
TEST_F(ExposureTest, AProxyThatDoesNotCastIsGivenBack) {
  GiveFarAnExposureMixin();
  auto* unrelated = Class("Unrelated", 0x300);
  ZynTypedValue out;
  EXPECT_EQ(ZynConvertObjectAcrossSystems(broker, Value(&instance, interp), unrelated, 1, &out, 1, 0), 0);
  EXPECT_EQ(g_maker.made, 1);
  EXPECT_EQ(farClass->released, 1);
  // Without the cast flag the proxy is taken as its own class.
  ASSERT_EQ(ZynConvertObjectAcrossSystems(broker, Value(&instance, interp), unrelated, 0, &out, 1, 0), 1);
  EXPECT_EQ(out.Type(), farClass->Type());
}

// With reuse, a proxy registered for the instance in the target's system
// serves again and takes a new hold.
TEST_F(ExposureTest, AKnownProxyIsReused) {
  GiveFarAnExposureMixin();
  int registered = 0;
  broker->RegisterExposure(reinterpret_cast<intptr_t>(&registered), nullptr,
                           Value(&instance, interp), farClass);
  ZynTypedValue out;
  ASSERT_EQ(ZynConvertObjectAcrossSystems(broker, Value(&instance, interp), farClass, 1, &out, 1, 0), 1);
  EXPECT_EQ(Word(out), &registered);
  EXPECT_EQ(farClass->acquired, 1);
  EXPECT_EQ(g_maker.made, 0);

  ASSERT_EQ(ZynConvertObjectAcrossSystems(broker, Value(&instance, interp), farClass, 1, &out, 0, 0), 1);
  EXPECT_EQ(Word(out), &proxyObject);  // without reuse a new one is made
}

// An object reference converts across systems through the proxy, stored
// as it comes; without a proxy the conversion fails with kind 4.
TEST_F(ExposureTest, AnObjectReferenceConvertsAcrossSystems) {
  void* source = &instance;
  void* target = nullptr;
  AddTestAdapter(broker, "Bare", 0x500);
  ZynType* bareType = Class("BareClass", 0x500)->Type();
  EXPECT_EQ(bareType->ConvertFrom(interp->Type(), &source, &target, 0, 0, 0), ZynConvertNoView);
  EXPECT_EQ(target, nullptr);

  GiveFarAnExposureMixin();
  ZynType* farType = farClass->Type();
  EXPECT_EQ(farType->ConvertFrom(interp->Type(), &source, &target, 0, 0, 0), 0);
  EXPECT_EQ(target, &proxyObject);
  EXPECT_EQ(farClass->acquired, 0);
  farType->FreeValue(&target, 0);
  EXPECT_EQ(farClass->released, 1);
}

}  // namespace
