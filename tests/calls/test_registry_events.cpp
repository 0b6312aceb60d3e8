// On Event for objects of registry classes: the test adapter's counters
// raise Changed(Value) and Emptied(); handlers are bound to slots of the
// object's sink array and receive the object and the event's arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calls/zbiclassobject.h"
#include "calls/zbievents.h"
#include "calls/zbievents_internal.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/biclassmember.h"
#include "symbols/bisym.h"
#include "tests/broker/adapterlib/zyncalcevents.h"
#include "tests/calls/calc_fixture.h"
#include "values/bistringvalue.h"

namespace {

struct HandlerRun {
  BiSymbol* handler;
  ObjectRef* object;
  std::vector<int32_t> arguments;  // the Long each argument address holds
};

class RegistryEventTest : public CalcTest {
protected:
  void SetUp() override {
    CalcTest::SetUp();
    runs().clear();
    ZbiOverrideEventHandlerRunner([](BiSymbol* handler, ObjectRef* object,
                                std::span<void* const> arguments, std::span<const int32_t>,
                                void*) {
      HandlerRun run{handler, object, {}};
      for (void* argument : arguments) run.arguments.push_back(*static_cast<int32_t*>(argument));
      runs().push_back(run);
    });
    sinksBefore_ = CalcConnectedSinks();
    advisesBefore_ = CalcAdvisedSources();
  }
  void TearDown() override {
    for (ObjectRef* ref : objects_) {
      GetObjectRefServices().destroyRegistryInstance(ref);
      ReleaseObjectRef(ref, false);
    }
    EXPECT_EQ(CalcConnectedSinks(), sinksBefore_) << "sinks left connected";
    EXPECT_EQ(CalcAdvisedSources(), advisesBefore_) << "advises left in place";
    ZbiOverrideEventHandlerRunner(nullptr);
    CalcTest::TearDown();
  }

  static std::vector<HandlerRun>& runs() {
    static std::vector<HandlerRun> recorded;
    return recorded;
  }

  // A counter of the class with the value, held by a reference of one use
  // that the test releases at its end.
  ObjectRef* Object(const char* className, int32_t value) {
    ZynVector types(false);
    types.Append(ZynBuiltInType(ZynSubSignedInt));
    void* values[] = {&value};
    void* instance = ZwCallClassObjectConstructor(Class(className), values, &types, 1);
    ObjectRef* ref = FindOrCreateObjectRef(reinterpret_cast<uintptr_t>(instance),
                                           ClassSymbol(className));
    objects_.push_back(ref);
    return ref;
  }
  static void Bind(ObjectRef* object, const char* event, BiSymbol* handler) {
    ZbiBindEvents(object, TemporaryStringOf(event), handler);
  }
  static void SetValue(ObjectRef* object, int32_t value) {
    ZynClass* cls = object->classDeclaration->registryBinding->boundClass;
    ZwCallClassObjectProperty(cls, "Value", reinterpret_cast<void*>(object->handle), &value,
                              nullptr, true, false);
  }
  static ZbiEventSinks* Sinks(ObjectRef* object) {
    return static_cast<ZbiEventSinks*>(object->eventSinks);
  }

  BiSymbol onChanged_{};
  BiSymbol onEmptied_{};
  std::vector<ObjectRef*> objects_;
  int32_t sinksBefore_ = 0;
  int32_t advisesBefore_ = 0;
};

// Registry events carry no index: the handler gets the object, then the
// event's own arguments.
TEST_F(RegistryEventTest, TwoEventsOfOneObjectShareItsSinkArray) {
  for (const char* name : {"Counter", "Tally"}) {
    SCOPED_TRACE(name);
    runs().clear();
    ObjectRef* counter = Object(name, 5);
    Bind(counter, "changed", &onChanged_);
    ZbiEventSinks* sinks = Sinks(counter);
    ASSERT_NE(sinks, nullptr);
    Bind(counter, "EMPTIED", &onEmptied_);
    EXPECT_EQ(Sinks(counter), sinks);
    EXPECT_EQ(sinks->handlers.size(), 2u);
    EXPECT_EQ(sinks->map->interfaces.size(), 2u);
    SetValue(counter, 0);
    ASSERT_EQ(runs().size(), 2u);
    EXPECT_EQ(runs()[0].handler, &onChanged_);
    EXPECT_EQ(runs()[0].object, counter);
    EXPECT_EQ(runs()[0].arguments, std::vector<int32_t>{0});
    EXPECT_EQ(runs()[1].handler, &onEmptied_);
    EXPECT_TRUE(runs()[1].arguments.empty());
    // Remove: the event reaches no handler any more.
    Bind(counter, "Changed", nullptr);
    SetValue(counter, 4);
    EXPECT_EQ(runs().size(), 2u);
  }
}

TEST_F(RegistryEventTest, AnOverriddenRunnerGivesTheInstalledOneBack) {
  static int installedRuns = 0;
  installedRuns = 0;
  ZbiSetEventHandlerRunner([](BiSymbol*, ObjectRef*, std::span<void* const>,
                              std::span<const int32_t>, void*) { ++installedRuns; });
  ObjectRef* counter = Object("Counter", 5);
  Bind(counter, "Changed", &onChanged_);
  SetValue(counter, 6);
  EXPECT_EQ(runs().size(), 1u);
  EXPECT_EQ(installedRuns, 0);
  // Without the test's runner the event reaches the installed one, not
  // none.
  ZbiOverrideEventHandlerRunner(nullptr);
  SetValue(counter, 7);
  EXPECT_EQ(installedRuns, 1);
  ZbiSetEventHandlerRunner(nullptr);
}

TEST_F(RegistryEventTest, ASecondObjectOfTheClassUsesTheClassWideMap) {
  ObjectRef* first = Object("Counter", 1);
  ObjectRef* second = Object("Counter", 2);
  BiSymbol onSecond{};
  Bind(first, "Changed", &onChanged_);
  Bind(second, "Changed", &onSecond);
  ZbiEventMap* map = ClassSymbol("Counter")->registryBinding->eventMap;
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(Sinks(first)->map, map);
  EXPECT_EQ(Sinks(second)->map, map);
  EXPECT_EQ(map->slotCount, 2);
  SetValue(second, 8);
  ASSERT_EQ(runs().size(), 1u);
  EXPECT_EQ(runs()[0].handler, &onSecond);
  EXPECT_EQ(runs()[0].object, second);
  EXPECT_EQ(runs()[0].arguments, std::vector<int32_t>{8});
}

TEST_F(RegistryEventTest, BindingFailuresRaiseErrors) {
  ObjectRef* counter = Object("Counter", 1);
  EXPECT_EQ(RaisedBy([&] { Bind(counter, "Clicked", &onChanged_); }), kEventNotFound);
  ObjectRef* refused = Object("Counter", 2);
  CalcRefuseNextConnect();
  EXPECT_EQ(RaisedBy([&] { Bind(refused, "Changed", &onChanged_); }), kEventNotFound);
  EXPECT_EQ(refused->eventSinks, nullptr);
  CalcRefuseNextAdvise();
  EXPECT_EQ(RaisedBy([&] { Bind(refused, "Changed", &onChanged_); }), kEventNotFound);
  EXPECT_EQ(refused->eventSinks, nullptr);
  ObjectRef empty{};
  empty.classDeclaration = ClassSymbol("Counter");
  EXPECT_EQ(RaisedBy([&] { Bind(&empty, "Changed", &onChanged_); }), kObjectNotSet);
  SetValue(refused, 0);
  EXPECT_TRUE(runs().empty());
}

// The compiler asks the registry for the events of an On Event statement:
// an event the class raises (any case) is declared in the class once, and
// then found there, also from a class deriving from it; a name the class
// does not raise is not declared.
TEST_F(RegistryEventTest, EventsOfRegistryClassesAreFoundAndDeclared) {
  struct Case {
    const char* className;
    const char* event;
    bool raised;
    const char* declaredIn;
  };
  const Case cases[] = {{"Counter", "Changed", true, "Counter"},
                        {"Counter", "EMPTIED", true, "Counter"},
                        {"Tally", "emptied", true, "Counter"},
                        {"Counter", "Clicked", false, nullptr},
                        {"Counter", "Value", false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.className) + "." + c.event);
    BiSymbol* cls = ClassSymbol(c.className);
    EXPECT_EQ(ZbiFindEvent(cls, c.event), c.raised);
    BiSymbol* event = FindEvent(cls, c.event, true);
    if (!c.raised) {
      EXPECT_EQ(event, nullptr);
      continue;
    }
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event->flags & kFlagExternal);
    EXPECT_TRUE(event->flags & kFlagEventOrParameterList);
    EXPECT_EQ(event->parent, ClassSymbol(c.declaredIn));
    EXPECT_EQ(FindEvent(cls, c.event, true), event);
  }
  EXPECT_FALSE(ZbiFindEvent(nullptr, "Changed"));
}

}  // namespace
