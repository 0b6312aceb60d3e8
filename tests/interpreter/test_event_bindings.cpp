// The event bindings of On Event for objects whose class publishes its own
// events: bound once per handler, event and object, removed by Remove and
// by the run reset of the handlers' program, each holding one use of its
// object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "interpreter/bieventbinding.h"
#include "interpreter/bievobject.h"
#include "symbols/biobjectref.h"
#include "symbols/bisym.h"
#include "values/bistringvalue.h"

namespace {

// Each test runs against freshly installed object reference services, and TearDown restores the
// previous ones after checking that live references and allocator blocks are back at their
// starting counts. Symbols made through Keep or Handler and instances made through Object are
// recorded, so TearDown can release them. Tests add bindings with Bind and read the result from
// the global list that starts at FirstEventBinding, which must be empty again at the end.
class EventBindingTest : public testing::Test {
protected:
  void SetUp() override {
    previousEngine_ = ZuGetEngineServices();
    previousServices_ = GetObjectRefServices();
    InstallObjectReferences();
    // Both counts are taken before the first symbol is made, so the fixture's own symbols must be
    // freed too for TearDown's comparison to hold.
    liveBlocks_ = ZuLiveBlockCount();
    liveRefs_ = LiveObjectRefCount();
    module_ = Keep(NewSymbol("mod", kSymbolModule));
    program_ = Keep(NewSymbol("prog", kSymbolProgram));
    other_ = Keep(NewSymbol("other", kSymbolProgram));
    class_ = Keep(NewSymbol("Widget", kSymbolType));
    class_->typeCode = kTypeObject;
    class_->flags = kFlagDefined;
    class_->module = module_;
  }
  void TearDown() override {
    // Bindings go first: each holds a use of its object, and the reset picks them by their
    // handler's program, so the symbols must still exist.
    UnbindEventHandlers(program_, nullptr, nullptr);
    UnbindEventHandlers(other_, nullptr, nullptr);
    EXPECT_EQ(FirstEventBinding(), nullptr);
    for (ObjectRef* object : objects_) DropObjectUse(object);
    // Emptied before the counts are compared, so that references kept for reuse do not pass for
    // leaks.
    FreeObjectRefFreeList();
    EXPECT_EQ(LiveObjectRefCount(), liveRefs_) << "object references left";
    for (BiSymbol* symbol : symbols_) {
      ZuFree(symbol->name);
      ZuFree(symbol);
    }
    EXPECT_EQ(ZuLiveBlockCount(), liveBlocks_) << "allocator blocks leaked";
    GetObjectRefServices() = previousServices_;
    ZuSetEngineServices(previousEngine_);
  }

  BiSymbol* Keep(BiSymbol* symbol) {
    symbols_.push_back(symbol);
    return symbol;
  }
  BiSymbol* Handler(const char* name, BiSymbol* program) {
    BiSymbol* handler = Keep(NewSymbol(name, kSymbolProcedure));
    handler->program = program;
    return handler;
  }
  // An instance of the class held by the test with one use.
  ObjectRef* Object() {
    ObjectRef* object = NewClassInstance(class_, 8, nullptr);
    objects_.push_back(object);
    return object;
  }
  // A null handler removes the object's bindings of that event instead of adding one.
  static void Bind(BiSymbol* handler, const char* event, ObjectRef* object) {
    ZbiBuiltIn_BindEvent(handler, TemporaryStringOf(event), object);
  }
  static int32_t Count() {
    int32_t count = 0;
    for (const EventBinding* b = FirstEventBinding(); b; b = b->next) ++count;
    return count;
  }

  BiSymbol* module_ = nullptr;
  BiSymbol* program_ = nullptr;
  BiSymbol* other_ = nullptr;
  BiSymbol* class_ = nullptr;
  std::vector<ObjectRef*> objects_;

private:
  std::vector<BiSymbol*> symbols_;
  ZuEngineServices previousEngine_{};
  ObjectRefServices previousServices_{};
  int64_t liveBlocks_ = 0;
  int32_t liveRefs_ = 0;
};

TEST_F(EventBindingTest, TheSameHandlerIsBoundToAnEventOfAnObjectOnce) {
  BiSymbol* onClick = Handler("OnClick", program_);
  ObjectRef* button = Object();
  Bind(onClick, "Click", button);
  // Event names match without regard to case, so this adds nothing and the first spelling stays.
  Bind(onClick, "CLICK", button);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(ObjectRefUses(button), 2u) << "the binding holds one use";
  EXPECT_STREQ(FirstEventBinding()->eventName, "Click");
  // Another handler or another object makes a separate binding: 1 + 1 + 1 = 3.
  Bind(Handler("Other", program_), "Click", button);
  Bind(onClick, "Click", Object());
  EXPECT_EQ(Count(), 3);
}

TEST_F(EventBindingTest, RemoveDropsTheBindingsOfThatEventOfTheObject) {
  BiSymbol* onClick = Handler("OnClick", program_);
  BiSymbol* onDrop = Handler("OnDrop", program_);
  ObjectRef* button = Object();
  ObjectRef* other = Object();
  Bind(onClick, "Click", button);
  Bind(onDrop, "click", button);
  Bind(onClick, "Drop", button);
  Bind(onClick, "Click", other);
  // Takes both handlers of Click off button, leaving its Drop and the other object's Click.
  Bind(nullptr, "CLICK", button);
  EXPECT_EQ(Count(), 2);
  // The test's use plus three bindings made 4; removing two leaves 2.
  EXPECT_EQ(ObjectRefUses(button), 2u);
  for (const EventBinding* b = FirstEventBinding(); b; b = b->next)
    EXPECT_TRUE(b->object == other || std::string(b->eventName) == "Drop");
}

// The run reset drops the bindings of the program's handlers; an object
// that only a binding held goes with it.
TEST_F(EventBindingTest, TheRunResetDropsTheProgramsBindings) {
  ObjectRef* kept = Object();
  // Not made through Object, since the test drops this use itself and TearDown would drop it
  // again.
  ObjectRef* dropped = NewClassInstance(class_, 8, nullptr);
  Bind(Handler("Mine", program_), "Click", kept);
  Bind(Handler("Mine", program_), "Click", dropped);
  Bind(Handler("Theirs", other_), "Click", kept);
  DropObjectUse(dropped);  // the binding holds the last use
  // Read while the binding still keeps the object alive, so only the reset can lower it.
  const int32_t live = LiveObjectRefCount();
  UnbindEventHandlers(program_, nullptr, nullptr);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(FirstEventBinding()->object, kept);
  // Of three uses, the reset gave back the one held for Mine.
  EXPECT_EQ(ObjectRefUses(kept), 2u);
  FreeObjectRefFreeList();
  EXPECT_LT(LiveObjectRefCount(), live) << "the object of the last use is gone";
}

}  // namespace
