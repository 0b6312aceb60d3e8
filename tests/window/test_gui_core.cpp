/*
 * These tests cover the core that components share: bounds with their default marks, class
 * descriptors, the maps from windows to components, and the tab, control and dialog lists of an
 * owner. A control given a form as its owner enters the form's tab list when it is constructed and
 * leaves it when destroyed, and TestForm logs the calls it hears on the way. The window and drop
 * target counts cover the whole process, so they return to 0 only when the components are gone.
 * Flags are -1 for true and 0 for false.
 */
#include <gtest/gtest.h>

#include <bit>

#include "foundation/zuclass.h"
#include "tests/window/gui_fixture.h"
#include "window/zwcontrols.h"
#include "winmodel/winole.h"

namespace {

TEST_F(GuiTest, DefaultBoundsKeepEveryMark) {
  // At 96 dpi a pixel is 1440 / 96 = 15 twips. The default width of 1142 twips is 76.1 pixels and
  // becomes 76, and the default height of 492 is 32.8 and becomes 33.
  const float d = ZwDefaultCoordinate();
  TestWindowless component("c", nullptr, d, d, d, d);
  EXPECT_EQ(component.GetPixelLeft(), 0);
  EXPECT_EQ(component.GetPixelTop(), 0);
  EXPECT_EQ(component.GetPixelWidth(), 76);  // 1142 twips at 96 dpi
  EXPECT_EQ(component.GetPixelHeight(), 33);  // 492 twips
  EXPECT_EQ(component.LeftIsDefault(), -1);
  EXPECT_EQ(component.TopIsDefault(), -1);
  EXPECT_EQ(component.WidthIsDefault(), -1);
  EXPECT_EQ(component.HeightIsDefault(), -1);

  // A left that converts to 0 pixels keeps its mark, as the default does;
  // a value of 40000 pixels is stored clamped.
  TestWindowless near("n", nullptr, 3.0f, d, Twips(40000), d);
  EXPECT_EQ(near.GetPixelLeft(), 0);
  EXPECT_EQ(near.LeftIsDefault(), -1);
  EXPECT_EQ(near.GetPixelWidth(), 32767);
  EXPECT_EQ(near.WidthIsDefault(), 0);
}

TEST_F(GuiTest, TheDefaultCoordinateIsToldByItsBits) {
  // The mark is a narrow band of negative floats and not one value. Its lower bound 0xFDCCC78E is
  // itself outside, and 0xFDCD0000 lies past the other end. Working on the bits keeps NaN and -0
  // out without a float comparison.
  EXPECT_TRUE(ZwIsDefaultCoordinate(std::bit_cast<float>(0xFDCCCCCCu)));
  EXPECT_TRUE(ZwIsDefaultCoordinate(std::bit_cast<float>(0xFDCCC800u)));
  EXPECT_FALSE(ZwIsDefaultCoordinate(std::bit_cast<float>(0xFDCCC78Eu)));  // the bound itself
  EXPECT_FALSE(ZwIsDefaultCoordinate(std::bit_cast<float>(0x7DCCCCCCu)));  // positive
  EXPECT_FALSE(ZwIsDefaultCoordinate(std::bit_cast<float>(0xFDCD0000u)));  // beyond the range
  EXPECT_FALSE(ZwIsDefaultCoordinate(std::bit_cast<float>(0xFFC00000u)));  // NaN
  EXPECT_FALSE(ZwIsDefaultCoordinate(-0.0f));
}

TEST_F(GuiTest, ClassDescriptorsChain) {
  GuiTestApplication application;
  TestForm form(&application);
  EXPECT_TRUE(form.IsA(Drawable::ClassDescriptor()));
  EXPECT_TRUE(form.IsA(Container::ClassDescriptor()));
  EXPECT_TRUE(form.IsA(GuiComponent::ClassDescriptor()));
  // IsA succeeds for indirect bases too, while Parent gives just one step. The collection descends
  // from ZuObject and not from a component class.
  EXPECT_STREQ(Primitive::ClassDescriptor()->Parent()->Name(), "GuiComponent");
  EXPECT_STREQ(Drawable::ClassDescriptor()->Parent()->Name(), "Container");
  EXPECT_STREQ(ZwControlsCollection::ClassDescriptor()->Parent()->Name(), "ZuObject");
  TestWindowless plain("p", nullptr, 0, 0, 10, 10);
  // A TestWindowless is a GuiComponent but no Container, so the conversion gives null. It can
  // still be the owner of other components, which the tests below use.
  EXPECT_EQ(AsContainer(&plain), nullptr);
}

TEST_F(GuiTest, FindComponentByHwndWalksChildParents) {
  GuiTestApplication application;
  TestForm form(&application);
  form.MakeWindow();
  wm::HWND formWindow = form.GetHwnd();
  // A child window without a component of its own, and one below it.
  wm::HWND child = wm::CreateWindowExA(0, "STATIC", "", wm::WS_CHILD, 0, 0, 5, 5, formWindow,
                                       nullptr, nullptr, nullptr);
  wm::HWND grandchild = wm::CreateWindowExA(0, "STATIC", "", wm::WS_CHILD, 0, 0, 5, 5, child,
                                            nullptr, nullptr, nullptr);
  wm::HWND loose = wm::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 5, 5, nullptr, nullptr,
                                       nullptr, nullptr);
  // The search starts at the given window and climbs through its parents until one belongs to a
  // component: from grandchild to child to the form. The loose window has no parent, so its search
  // ends with null.
  EXPECT_EQ(FindComponentByHwnd(formWindow), &form);
  EXPECT_EQ(FindComponentByHwnd(grandchild), &form);
  EXPECT_EQ(FindComponentByHwnd(loose), nullptr);
  EXPECT_EQ(FindComponentByHwnd(nullptr), nullptr);
  // It has no parent whose end would take it along, so it is destroyed by hand.
  wm::DestroyWindow(loose);
}

TEST_F(GuiTest, MapsAreEmptyOnceTheWindowsAreGone) {
  {
    // The inner scope destroys the controls, then the form, then the application before the final
    // counts are taken.
    GuiTestApplication application;
    TestForm form(&application);
    form.MakeWindow();
    TestControl a("a", &form), b("b", &form);
    a.MakeWindow(form.GetNativeWindow());
    b.MakeWindow(form.GetNativeWindow());
    // The form and its two controls each have a window, which makes three entries in every map.
    EXPECT_EQ(ComponentWindowCount(), 3);
    EXPECT_EQ(NativeWindowCount(), 3);
    EXPECT_EQ(wm::RegisteredDropTargetCount(), 3);
    // A window destroyed under its component leaves the maps at once.
    wm::DestroyWindow(b.GetHwnd());
    EXPECT_EQ(NativeWindowCount(), 2);
    EXPECT_EQ(wm::RegisteredDropTargetCount(), 2);
  }
  EXPECT_EQ(ComponentWindowCount(), 0);
  EXPECT_EQ(NativeWindowCount(), 0);
  EXPECT_EQ(wm::RegisteredDropTargetCount(), 0);
  EXPECT_FALSE(IsLiveComponent(nullptr));
}

TEST_F(GuiTest, AddingAChildLeavesItsSiblingsAlive) {
  GuiTestApplication application;
  TestForm form(&application);
  auto* a = new TestControl("a", &form);
  // Asking for the collection leaves it cached in the form. The next child makes it out of date,
  // and discarding it must not take the children it lists along, which the liveness checks below
  // confirm.
  EXPECT_EQ(form.ControlsCollection(), 1);  // a collection is cached
  auto* b = new TestControl("b", &form);    // and discarded here
  EXPECT_EQ(form.ControlsCollection(), 2);
  auto* c = new TestControl("c", &form);
  EXPECT_TRUE(IsLiveComponent(a));
  EXPECT_TRUE(IsLiveComponent(b));
  EXPECT_EQ(form.TabListCount(), 3);
  EXPECT_EQ(a->GetTabIndex(), 0);
  EXPECT_EQ(c->GetTabIndex(), 2);
  Component::Destroy(b);
  EXPECT_EQ(form.TabListCount(), 2);
  // The list closes the gap left by b, so c moves from index 2 to 1.
  EXPECT_EQ(c->GetTabIndex(), 1);
  Component::Destroy(a);
  Component::Destroy(c);
  EXPECT_EQ(form.TabListCount(), 0);
}

TEST_F(GuiTest, DestroyingAChildTellsItsOwner) {
  GuiTestApplication application;
  TestForm form(&application);
  auto* child = new TestControl("child", &form);
  // The focus is set directly so that the form has something to lose. The child is taken off the
  // list first, and only then is the focus cleared, as the log's order shows.
  form.focus = child;
  Component::Destroy(child);
  EXPECT_EQ(form.log, (CallLog{"RemoveChild child", "FocusTargetRemoved"}));
  EXPECT_EQ(form.focus, nullptr);
  // An owner that is no container hears nothing and nothing breaks.
  TestComponent plainOwner("plain", nullptr);
  delete new TestControl("orphan", &plainOwner);
  TestWindowless frame("frame", nullptr, 0, 0, 150, 150);
  auto* inFrame = new TestControl("in frame", &frame);
  // Visibility, bounds and focus are changed under an owner that is no Container, so each of these
  // paths has to cope with an owner it cannot notify.
  inFrame->SetVisible(0);
  inFrame->SetPixelBounds(1, 2, 3, 4);
  inFrame->FireGotFocus();
  Component::Destroy(inFrame);
  EXPECT_EQ(frame.TabListCount(), 0);
}

TEST_F(GuiTest, NextTabStopSkipsWhatIsNoTabStop) {
  GuiTestApplication application;
  TestForm form(&application);
  TestControl a("a", &form), b("b", &form), c("c", &form);
  b.SetTabCandidate(0);
  // The order is a, b, c, and the search wraps at both ends while passing over b: after c comes a,
  // and before a comes c.
  EXPECT_EQ(form.NextTabStop(&c, 0), &a);
  EXPECT_EQ(form.NextTabStop(&a, 0), &c);
  EXPECT_EQ(form.PreviousTabStop(&a), &c);
  EXPECT_EQ(form.PreviousTabStop(&c), &a);
  // With nothing but the fallback, a focusable child is found.
  a.SetTabCandidate(0);
  c.SetTabCandidate(0);
  EXPECT_EQ(form.NextTabStop(&a, 0), nullptr);
  // The second argument allows the fallback. No control is a candidate now, so 0 gives null, while
  // -1 accepts b, the next one after a that can take the focus.
  EXPECT_EQ(form.NextTabStop(&a, -1), &b);
}

TEST_F(GuiTest, MoveInTabListShiftsOrSwaps) {
  GuiTestApplication application;
  // Each case starts from ABC on a new form. Moving A from 0 to 2 shifts B and C down to give BCA,
  // while swapping only exchanges the two ends to give CBA. Moving to the same place changes
  // nothing.
  struct Case {
    int16_t swaps;
    int16_t from, to;
    const char* expected;
  } cases[] = {
      {0, 0, 2, "BCA"}, {-1, 0, 2, "CBA"}, {0, 2, 0, "CAB"}, {-1, 2, 0, "CBA"}, {0, 1, 1, "ABC"},
  };
  for (const Case& c : cases) {
    TestForm form(&application);
    TestControl a("A", &form), b("B", &form), cc("C", &form);
    form.SetTabListSwaps(c.swaps);
    form.MoveInTabList(c.to, form.TabListAt(c.from));
    std::string order;
    for (int32_t i = 0; i < form.TabListCount(); ++i) order += form.TabListAt(i)->GetName();
    EXPECT_EQ(order, c.expected) << c.swaps << " " << c.from << "->" << c.to;
  }
}

TEST_F(GuiTest, DialogListOfATopOwner) {
  GuiTestApplication application;
  TestForm form(&application);
  TestComponent dialog("dialog", nullptr);
  EXPECT_EQ(form.RegisterDialog(&dialog), 0);
  EXPECT_EQ(form.DialogCount(), 1);
  EXPECT_EQ(form.UnregisterDialog(&dialog), 0);
  // The dialog is no longer listed, so removing it a second time fails with -1.
  EXPECT_EQ(form.UnregisterDialog(&dialog), -1);
}

}  // namespace
