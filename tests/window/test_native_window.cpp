/*
 * Tests the native window wrapper, then an application's modal and class-default handling, against
 * the window system modelled in wm. NativeWindowTest registers a window class before each test and
 * zeroes the count of WM_USER messages its procedure takes in, so a test can tell whether a
 * message was really sent. Wrappers get their window through Create, CreateFor or Attach, and
 * FindNativeWindow leads from the handle back to the wrapper. The GuiTest cases take a local
 * application and its forms through disable and re-enable steps whose order matters.
 */
#include <gtest/gtest.h>

#include "foundation/zuclass.h"
#include "tests/window/gui_fixture.h"
#include "window/zwcomponentlist.h"
#include "window/zwfont.h"
#include "winmodel/winole.h"

namespace {

// Counts the messages a plain window receives.
int received = 0;
wm::LRESULT CountingProcedure(wm::HWND window, wm::UINT message, wm::WPARAM wParam,
                              wm::LPARAM lParam) {
  if (message == wm::WM_USER) ++received;
  return wm::DefWindowProcA(window, message, wParam, lParam);
}

class NativeWindowTest : public GuiTest {
protected:
  void SetUp() override {
    GuiTest::SetUp();
    const wm::WNDCLASSA windowClass{CountingProcedure, 0, "Counting"};
    wm::RegisterClassA(&windowClass);
    // The count outlives a test, so a WM_USER from an earlier one would otherwise be counted here.
    received = 0;
  }
  void TearDown() override {
    // The base teardown goes before the unregistering: Win32 keeps a class that still has windows,
    // and the forwarding test leaves its target window open.
    GuiTest::TearDown();
    wm::UnregisterClassA("Counting");
  }
};

TEST_F(NativeWindowTest, WindowsOfTheLayersClassAndOfOthers) {
  ZwNativeWindow own, other;
  wm::HWND ownWindow = own.Create(nullptr, "own", 0, 1, 2, 11, 22, nullptr, 0);
  ASSERT_NE(ownWindow, nullptr);
  EXPECT_EQ(FindNativeWindow(ownWindow), &own);
  // For a window made by Create, the wrapper's address also sits in the window's extra bytes at
  // offset 0.
  EXPECT_EQ(wm::GetWindowLongPtrA(ownWindow, 0), reinterpret_cast<wm::LONG_PTR>(&own));
  int32_t rect[4];
  own.GetWindowRect(rect);
  // The four numbers come back as given: 11 and 22 are not offset by the position 1, 2.
  EXPECT_EQ((std::vector<int32_t>{rect[0], rect[1], rect[2], rect[3]}),
            (std::vector<int32_t>{1, 2, 11, 22}));
  ASSERT_NE(own.GetDropTarget(), nullptr);
  ASSERT_NE(own.GetDropSource(), nullptr);

  // CreateFor answers 1 on success and 0, as for NoSuchClass below, when the class is not
  // registered.
  EXPECT_EQ(other.CreateFor("Counting", 0, 0, 0, 5, 5, nullptr, 0), 1);
  EXPECT_EQ(FindNativeWindow(other.Handle()), &other);
  wm::HWND order[2];
  wm::GetZOrder(nullptr, order, 2);
  EXPECT_EQ(order[0], other.Handle());  // brought to the top
  EXPECT_EQ(NativeWindowCount(), 2);

  ZwNativeWindow missing;
  EXPECT_EQ(missing.CreateFor("NoSuchClass", 0, 0, 0, 5, 5, nullptr, 0), 0);
  EXPECT_EQ(missing.GetDropTarget(), nullptr);

  own.Destroy();
  other.Destroy();
  // Destroy has to undo both the handle mapping and the drop target registration. The wrapper
  // whose creation failed added to neither, so it needs no Destroy for the counts to reach 0.
  EXPECT_EQ(NativeWindowCount(), 0);
  EXPECT_EQ(wm::RegisteredDropTargetCount(), 0);
}

TEST_F(NativeWindowTest, AttachMapsAWindowOrWaitsForOne) {
  ZwNativeWindow wrapper;
  // Without a handle the wrapper becomes the pending one; attaching a real window empties that
  // slot again.
  wrapper.Attach(nullptr);
  EXPECT_EQ(PendingNativeWindow(), &wrapper);
  wm::HWND window = wm::CreateWindowExA(0, "Counting", "", 0, 0, 0, 5, 5, nullptr, nullptr,
                                        nullptr, nullptr);
  wrapper.Attach(window);
  EXPECT_EQ(PendingNativeWindow(), nullptr);
  EXPECT_EQ(wrapper.Handle(), window);
  EXPECT_EQ(FindNativeWindow(window), &wrapper);
  wrapper.Destroy();
  EXPECT_EQ(FindNativeWindow(window), nullptr);
}

TEST_F(NativeWindowTest, ForwardMessageSendsOnlyToAnotherWindow) {
  ZwNativeWindow wrapper;
  wrapper.CreateFor("Counting", 0, 0, 0, 5, 5, nullptr, 0);
  wm::HWND window = wrapper.Handle();
  wm::HWND target = wm::CreateWindowExA(0, "Counting", "", 0, 0, 0, 5, 5, nullptr, nullptr,
                                        nullptr, nullptr);
  // The lParam names the window to send to. The answer is 1 in all three calls, so only the count
  // shows whether WM_USER went out: not for the wrapper's own window, not for null, once for
  // target.
  EXPECT_EQ(wrapper.ForwardMessage(window, wm::WM_USER, 0, reinterpret_cast<wm::LPARAM>(window)),
            1);
  EXPECT_EQ(received, 0);
  EXPECT_EQ(wrapper.ForwardMessage(window, wm::WM_USER, 0, 0), 1);
  EXPECT_EQ(received, 0);
  EXPECT_EQ(wrapper.ForwardMessage(window, wm::WM_USER, 0, reinterpret_cast<wm::LPARAM>(target)),
            1);
  EXPECT_EQ(received, 1);
  wrapper.Destroy();
}

TEST_F(NativeWindowTest, ReflectionStopsAtTheOtherWrapper) {
  ZwNativeWindow first, second;
  wm::HWND a = first.Create(nullptr, "", 0, 0, 0, 5, 5, nullptr, 0);
  wm::HWND b = second.Create(nullptr, "", 0, 0, 0, 5, 5, nullptr, 0);
  // The WM_CTLCOLOR* messages of a are reflected to b, whose own ReflectA
  // answers 0: no endless hand-over between two plain wrappers.
  EXPECT_EQ(wm::SendMessageA(a, wm::WM_CTLCOLORBTN, 0, reinterpret_cast<wm::LPARAM>(b)), 0);
  EXPECT_EQ(first.ReflectB(a, 0x2B, 0, reinterpret_cast<wm::LPARAM>(b)), 0);
  first.Destroy();
  second.Destroy();
}

TEST_F(GuiTest, ReenableAfterModalHonoursTheSkipFlag) {
  GuiTestApplication application;
  ZwApplication::Register(0, &application);
  TestForm first(&application, "first"), second(&application, "second");
  first.MakeWindow();
  second.MakeWindow();
  ComponentList* list = application.TopLevelComponents();
  list->Add(&first);
  list->Add(&second);

  // The third argument is the form to spare. Enabled reads as -1, disabled as 0.
  application.DisableForModal(nullptr, 0, &second);
  EXPECT_EQ(first.GetEnabled(), 0);
  EXPECT_EQ(second.GetEnabled(), -1);
  // The flag swallows one re-enable: the first call only clears it and leaves the form disabled,
  // the second does the work.
  application.SkipNextReenable();
  application.ReenableAfterModal();
  EXPECT_EQ(application.SkipsNextReenable(), 0);
  EXPECT_EQ(first.GetEnabled(), 0);
  application.ReenableAfterModal();
  EXPECT_EQ(first.GetEnabled(), -1);
  EXPECT_EQ(application.DisabledCount(), 0);

  // The owner window's own tree only: the owner itself is spared.
  application.DisableForModal(first.GetHwnd(), 0, nullptr);
  EXPECT_EQ(first.GetEnabled(), -1);
  EXPECT_EQ(second.GetEnabled(), -1);
  application.DisableAllForModal(&first);
  EXPECT_EQ(second.GetEnabled(), 0);
  application.ReenableAfterModal();
  EXPECT_EQ(second.GetEnabled(), -1);
  // The application is a local, so its slot is emptied before it goes out of scope.
  ZwApplication::Register(0, nullptr);
}

TEST_F(GuiTest, ClassDefaultsWalkTheParentsThemselves) {
  GuiTestApplication application;
  TestForm form(&application);
  TestControl control("control", &form);
  // The colour is set on Component and the font on GuiComponent. Asking for GuiComponent's colour
  // gives -1, with no look at its parents, while ApplyClassDefaults climbs them and so gives the
  // control both.
  application.SetDefaultBackColor(Component::ClassDescriptor(), 0x123456);
  EXPECT_EQ(application.DefaultBackColorFor(GuiComponent::ClassDescriptor()), -1);
  ZwFont* font = FindOrCreateFont("*", "Arial", 10.0f, 0, 0, 0, 0);
  application.SetDefaultFont(GuiComponent::ClassDescriptor(), font);
  control.ApplyClassDefaults(nullptr);
  EXPECT_EQ(control.GetBackColor(), 0x123456);
  EXPECT_EQ(control.GetFontObject(), font);
}

TEST_F(GuiTest, TheModalLoopFailsRatherThanWait) {
  GuiTestApplication application;
  EXPECT_EQ(application.RunModalLoop(), -1);  // nothing queued
  // An end requested before the loop starts is remembered: the next run returns 0 instead of
  // failing with -1.
  application.EndModalLoop();
  EXPECT_EQ(application.RunModalLoop(), 0);
}

}  // namespace
