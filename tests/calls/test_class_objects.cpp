// The class objects of registry classes: instances of the test adapter's
// Counter and Tally made, copied and destroyed through them, their
// properties read and written, and the object references' services.
#include <gtest/gtest.h>

#include "broker/zynobjectbinding.h"
#include "calls/zbiclassobject.h"
#include "foundation/bimessagenumbers.h"
#include "tests/calls/calc_fixture.h"

namespace {

class ClassObjectTest : public CalcTest {
protected:
  // A new instance of the class with the value.
  static void* Make(ZynClass* cls, int32_t value) {
    ZynVector types(false);
    types.Append(ZynBuiltInType(ZynSubSignedInt));
    void* values[] = {&value};
    return ZwCallClassObjectConstructor(cls, values, &types, 1);
  }
  static int32_t Value(ZynClass* cls, void* instance) {
    int32_t value = -1;
    EXPECT_EQ(ZwCallClassObjectProperty(cls, "value", instance, &value, nullptr, false, false), 0);
    return value;
  }
};

TEST_F(ClassObjectTest, CopiesAreMadeAndEveryInstanceIsDestroyedOnce) {
  const int32_t live = LiveCounters();
  for (const char* name : {"Counter", "Tally"}) {  // with and without duplicator
    SCOPED_TRACE(name);
    ZynClass* cls = Class(name);
    ASSERT_NE(cls, nullptr);
    void* original = Make(cls, 7);
    int32_t nine = 9;
    ASSERT_EQ(ZwCallClassObjectProperty(cls, "Value", original, &nine, nullptr, true, false), 0);
    void* copy = ZwCallClassObjectDuplicator(cls, original);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, original);
    EXPECT_EQ(LiveCounters(), live + 2);
    EXPECT_EQ(Value(cls, copy), 9);
    ZwCallClassObjectDestructor(cls, original);
    ZwCallClassObjectDestructor(cls, copy);
    EXPECT_EQ(LiveCounters(), live);
  }
}

// What cannot be done raises the nearest run-time error; quiet property
// accesses answer -1 instead.
TEST_F(ClassObjectTest, MissingMembersAndFailingAccessorsRaiseErrors) {
  ZynClass* counter = Class("Counter");
  ZynClass* tally = Class("Tally");
  ZynClass* events = Class("CounterEvents");  // no constructor, destructor or property
  ASSERT_NE(events, nullptr);
  const int32_t live = LiveCounters();
  int32_t value = 0;
  struct Case {
    const char* what;
    std::function<void()> call;
    int32_t error;
  };
  const Case cases[] = {
      {"no constructor", [&] { ZwCallClassObjectConstructor(events, nullptr, nullptr, 0); },
       kCannotLoadOrUnload},
      {"no destructor", [&] { ZwCallClassObjectDestructor(events, &value); }, kCannotLoadOrUnload},
      {"no duplicator or constructor", [&] { ZwCallClassObjectDuplicator(events, &value); },
       kCannotLoadOrUnload},
      {"constructor argument unreadable", [&] { ZwCallClassObjectDuplicator(tally, nullptr); },
       kCannotLoadOrUnload},
      {"no such property",
       [&] { ZwCallClassObjectProperty(counter, "Weight", &value, &value, nullptr, false, false); },
       kMethodNotFound},
      {"getter without instance",
       [&] { ZwCallClassObjectProperty(counter, "Value", nullptr, &value, nullptr, false, false); },
       kObjectNotSet},
  };
  for (const Case& c : cases) EXPECT_EQ(RaisedBy(c.call), c.error) << c.what;
  EXPECT_EQ(ZwCallClassObjectProperty(counter, "Weight", &value, &value, nullptr, false, true), -1);
  EXPECT_EQ(ZwCallClassObjectProperty(counter, "Value", nullptr, &value, nullptr, false, true), -1);
  EXPECT_EQ(LiveCounters(), live);
}

// The services the object references use: an instance made for a class
// symbol is exposed to the broker under its record, and goes with it.
TEST_F(ClassObjectTest, ReferencesOfRegistryInstancesAreExposedUntilReleased) {
  BiSymbol* counter = ClassSymbol("Counter");
  const int32_t live = LiveCounters();
  // New without arguments: the constructor wants its value.
  EXPECT_EQ(RaisedBy([&] { GetObjectRefServices().constructRegistryInstance(counter); }), kTypeMismatch);
  const auto handle = reinterpret_cast<uintptr_t>(Make(Class("Counter"), 3));
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(LiveCounters(), live + 1);
  ObjectRef* ref = FindOrCreateObjectRef(handle, counter);
  ASSERT_NE(ref, nullptr);
  ZynBroker* broker = ZynBroker::Current();
  ZynExposure* exposure = broker->FindExposure(reinterpret_cast<intptr_t>(ref));
  ASSERT_NE(exposure, nullptr);
  EXPECT_EQ(exposure->exposed->instance, reinterpret_cast<void*>(handle));
  EXPECT_EQ(exposure->exposed->cls, Class("Counter"));
  ref->connection = new ZynObjectBinding(reinterpret_cast<void*>(handle), Class("Counter"));
  GetObjectRefServices().destroyRegistryInstance(ref);
  ReleaseObjectRef(ref, false);
  EXPECT_EQ(LiveCounters(), live);
  EXPECT_EQ(broker->FindExposure(reinterpret_cast<intptr_t>(ref)), nullptr);
  EXPECT_EQ(broker->FindExposedInstance(reinterpret_cast<void*>(handle)), nullptr);
}

}  // namespace
