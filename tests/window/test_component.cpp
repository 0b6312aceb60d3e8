/*
 * Checks the base behaviour of components: the values they keep, the owner chain, the allocator
 * block they live in and the destroy listeners. A refused value answers -1 and also reaches the
 * component's application, if there is one. Listeners form a list that starts with a default
 * record which tells the application; running the list empties it, so a destruction is told once.
 * RecordListener writes to a log that outlives each test, which is why it is cleared before use.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuclass.h"
#include "tests/window/window_fixture.h"

namespace {

using ComponentTest = WindowLayerTest;

std::vector<intptr_t>& ListenerCalls() {
  static std::vector<intptr_t> calls;
  return calls;
}

// Only the context is logged, so a test gives each listener a number of its own.
void RecordListener(Component*, intptr_t context, intptr_t reserved) {
  EXPECT_EQ(reserved, 0);
  ListenerCalls().push_back(context);
}

TEST_F(ComponentTest, NamesIndexesAndUserValues) {
  TestApplication application;
  TestComponent component(nullptr, nullptr, &application);
  EXPECT_STREQ(component.GetName(), "");
  EXPECT_EQ(component.SetName("First"), 0);
  EXPECT_STREQ(component.GetName(), "First");
  EXPECT_EQ(component.SetName(""), 0);  // an empty name is a name
  EXPECT_STREQ(component.GetName(), "");
  component.SetName("Kept");
  EXPECT_EQ(component.SetName(nullptr), -1);
  EXPECT_STREQ(component.GetName(), "Kept");

  EXPECT_EQ(component.GetIndex(), -1);
  EXPECT_EQ(component.SetIndex(32767), 0);
  EXPECT_EQ(component.SetIndex(-1), 0);
  EXPECT_EQ(component.GetIndex(), -1);
  EXPECT_EQ(component.SetIndex(7), 0);
  EXPECT_EQ(component.SetIndex(-2), -1);
  EXPECT_EQ(component.GetIndex(), 7);

  // Each refusal went to the application as error -1.
  ASSERT_EQ(application.errors.size(), 2u);
  // The two are SetName(nullptr) and SetIndex(-2); the accepted calls around them added none.
  for (ZwError* error : application.errors) {
    EXPECT_EQ(error->Code(), -1);
    EXPECT_EQ(error->Kind(), 100);
  }
  application.refuseReports = true;  // the handler's test declines
  component.SetIndex(-3);
  EXPECT_EQ(application.errors.size(), 2u);

  // User data and the listener's context are pointer-wide.
  const intptr_t pointer = reinterpret_cast<intptr_t>(&component);
  EXPECT_EQ(component.SetUserData(pointer), 0);
  EXPECT_EQ(component.GetUserData(), pointer);
  // NULL is accepted here, unlike for the name, and reads back as an empty text.
  EXPECT_EQ(component.SetUserText(nullptr), 0);
  EXPECT_STREQ(component.GetUserText(), "");
  component.SetUserText("note");
  EXPECT_STREQ(component.GetUserText(), "note");
  component.SetUserWord(-5);
  EXPECT_EQ(component.GetUserWord(), -5);
  EXPECT_EQ(component.GetSelf(), &component);
}

TEST_F(ComponentTest, WithoutAnApplicationNothingIsReported) {
  TestComponent component("alone", nullptr);
  EXPECT_EQ(component.GetApplication(), nullptr);
  EXPECT_EQ(component.SetIndex(-2), -1);
  EXPECT_EQ(component.MixinContext(), 0);
}

TEST_F(ComponentTest, OwnersTopOwnerAndApplication) {
  TestApplication application;
  TestComponent top("top", nullptr, &application);
  // Only top is given the application; the other two are made with an owner alone. Declared after
  // their owners, they are also destroyed before them.
  TestComponent middle("middle", &top);
  TestComponent inner("inner", &middle);
  EXPECT_EQ(top.GetTopOwner(), &top);
  EXPECT_EQ(inner.GetTopOwner(), &top);
  EXPECT_EQ(inner.GetOwner(), &middle);
  EXPECT_EQ(inner.GetApplication(), &application);
  EXPECT_EQ(inner.MixinContext(), application.MixinContext());
  EXPECT_EQ(inner.ScaleContainer(), nullptr);
}

TEST_F(ComponentTest, ClassDescriptorAndAllocator) {
  auto* component = new TestComponent("heap", nullptr);
  EXPECT_TRUE(component->IsClassNamed("Component"));
  EXPECT_TRUE(component->IsA(ZuObject::ClassDescriptor()));
  EXPECT_EQ(Component::ClassDescriptor()->Parent(), ZuObject::ClassDescriptor());
  EXPECT_EQ(ZuBlockRequestedSize(component), sizeof(TestComponent));  // a ZuMalloc block
  Component::Destroy(component);
  Component::Destroy(nullptr);
}

// Listeners run last first; the default one (the first record) tells the
// application exactly once.
TEST_F(ComponentTest, DestroyListenersRunLastFirstAndTheDefaultOnce) {
  TestApplication application;
  ListenerCalls().clear();
  auto* component = new TestComponent("going", nullptr, &application);
  // Bit 40 is lost if the context is cut to 32 bits anywhere, which would log 0 instead.
  const intptr_t wide = intptr_t{1} << 40;
  component->AddDestroyListener(RecordListener, 1);
  component->AddDestroyListener(nullptr, 2);  // no function: nothing to call
  component->AddDestroyListener(RecordListener, wide);
  // The default record, two RecordListener entries and the one without a function, which counts
  // although there is nothing to call.
  EXPECT_EQ(component->DestroyListenerCount(), 4);
  component->AddDestroyListener([](Component* c, intptr_t, intptr_t) {
    // The default listener has not run yet: the application has seen nothing.
    auto* app = static_cast<TestApplication*>(c->GetApplication());
    EXPECT_TRUE(app->destroyed.empty());
  }, 0);
  Component::Destroy(component);
  EXPECT_EQ(ListenerCalls(), (std::vector<intptr_t>{wide, 1}));
  ASSERT_EQ(application.destroyed.size(), 1u);
  // Only the address is compared: the component no longer exists here.
  EXPECT_EQ(application.destroyed[0], component);
}

TEST_F(ComponentTest, ListenersRunOnceAndAPlainDestroyCallsNone) {
  TestApplication application;
  {
    TestComponent component("twice", nullptr, &application);
    component.RunDestroyListeners();
    EXPECT_EQ(component.DestroyListenerCount(), 0);
  }  // the destructor's run finds nothing left
  EXPECT_EQ(application.destroyed.size(), 1u);

  // A class whose destructor does not run them frees them uncalled.
  struct Plain : Component {
    explicit Plain(ZwApplication* application) : Component("plain", nullptr), app(application) {}
    // The application stays reachable, so an unchanged count below means that the default listener
    // was not run, not that it had nobody to tell.
    ZwApplication* GetApplication() override { return app; }
    ZwApplication* app;
  };
  // Taken before the component is made, so that a block it leaves behind shows as a difference.
  const int64_t live = ZuLiveBlockCount();
  auto* plain = new Plain(&application);
  Component::Destroy(plain);
  EXPECT_EQ(application.destroyed.size(), 1u);
  EXPECT_EQ(ZuLiveBlockCount(), live);
}

}  // namespace
