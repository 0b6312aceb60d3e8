/*
 * Tests the application object: lookup by key, error reports, defaults per class, help, the modal
 * loop and the list of top-level components. The tests build their own TestApplication on the
 * stack, while lookup by key goes through static calls, so whatever is registered there has to be
 * taken out again before the object goes.
 */
#include <gtest/gtest.h>

#include "foundation/zuclass.h"
#include "tests/window/window_fixture.h"
#include "window/zwcomponentlist.h"
#include "winmodel/winmessage.h"
#include "winmodel/winwindow.h"

namespace {

using ApplicationTest = WindowLayerTest;

TEST_F(ApplicationTest, GlobalIsTheApplicationUnderKeyZero) {
  EXPECT_EQ(ZwApplication::Global(), nullptr);
  TestApplication global, other;
  ZwApplication::Register(0, &global);
  ZwApplication::Register(7, &other);
  EXPECT_EQ(ZwApplication::Global(), &global);
  EXPECT_EQ(ZwApplication::Find(7), &other);
  // Registering null empties a key. Without this the lookup would go on naming applications that
  // end with this test.
  ZwApplication::Register(0, nullptr);
  ZwApplication::Register(7, nullptr);
  EXPECT_EQ(ZwApplication::Global(), nullptr);
  EXPECT_EQ(ZwApplication::Find(7), nullptr);
}

TEST_F(ApplicationTest, ErrorsGoToTheHandlerWhenItsTestAccepts) {
  TestApplication application;
  application.ReportError(380);
  ASSERT_EQ(application.errors.size(), 1u);
  EXPECT_EQ(application.errors[0]->Code(), 380);
  EXPECT_EQ(application.errors[0]->Kind(), 100);
  // Starts as "x" so that a Text call that left the string alone would be noticed.
  ZuString text("x");
  application.errors[0]->Text(&text);
  EXPECT_STREQ(text.Text(), "");
  // Error 381 is turned down by the handler's test and 382 finds no handler, so the list keeps
  // just the first report.
  application.refuseReports = true;
  application.ReportError(381);
  application.SetErrorHandler(nullptr);
  application.ReportError(382);
  EXPECT_EQ(application.errors.size(), 1u);
}

TEST_F(ApplicationTest, PerClassDefaultsAreExact) {
  TestApplication application;
  ZuClassDescriptor* component = Component::ClassDescriptor();
  ZuClassDescriptor* root = ZuObject::ClassDescriptor();
  EXPECT_EQ(application.DefaultBackColorFor(component), -1);
  EXPECT_EQ(application.DefaultFontFor(component), nullptr);
  application.SetDefaultBackColor(root, 0x80000005);
  EXPECT_EQ(application.DefaultBackColorFor(root), static_cast<int32_t>(0x80000005));
  EXPECT_EQ(application.DefaultBackColorFor(component), -1);  // the parent's does not count
  // Only the address matters here: the test compares the pointer and never uses it as a font.
  auto* font = reinterpret_cast<ZwFont*>(&application);
  application.SetDefaultFont(component, font);
  EXPECT_EQ(application.DefaultFontFor(component), font);
  EXPECT_EQ(application.DefaultFontFor(root), nullptr);
}

TEST_F(ApplicationTest, HelpFailsWithoutAFileAndWithIt) {
  TestApplication application;
  EXPECT_STREQ(application.HelpFileText(), "");
  EXPECT_EQ(application.ShowHelp(1), -1);
  // The text comes back exactly as set, with $HOME not expanded.
  application.SetHelpFile("$HOME/guide.hlp");
  EXPECT_STREQ(application.HelpFileText(), "$HOME/guide.hlp");
  EXPECT_EQ(application.ShowHelp(1), -1);  // there is no help viewer
}

TEST_F(ApplicationTest, ModalLoopEndsOnRequestOrFailsWhenNothingCanEndIt) {
  TestApplication application;
  // The window procedure is a lambda without captures, as a plain function pointer requires, so it
  // reaches the application through a static variable.
  static TestApplication* running = nullptr;
  running = &application;
  wm::WNDCLASSA windowClass{[](wm::HWND w, wm::UINT m, wm::WPARAM p, wm::LPARAM l) {
                              if (m == wm::WM_CLOSE) running->EndModalLoop();
                              return wm::DefWindowProcA(w, m, p, l);
                            },
                            0, "ModalTestWindow"};
  ASSERT_NE(wm::RegisterClassA(&windowClass), 0);
  wm::HWND window = wm::CreateWindowExA(0, "ModalTestWindow", "", 0, 0, 0, 10, 10, nullptr,
                                        nullptr, nullptr, nullptr);
  // The message in the middle ends the loop. The one before it shows that other messages are
  // passed over, and the one after it must still be queued when the loop returns.
  wm::PostMessageA(window, wm::WM_USER, 0, 0);
  wm::PostMessageA(window, wm::WM_CLOSE, 0, 0);
  wm::PostMessageA(window, wm::WM_USER, 0, 0);
  EXPECT_EQ(application.RunModalLoop(), 0);
  EXPECT_EQ(application.ModalLoopEnded(), 1);
  EXPECT_EQ(wm::QueuedMessageCount(), 1);  // the loop stopped at the end
  // The earlier request to end does not carry over: this run has only the leftover message to
  // handle, then fails, and the ended flag reads 0.
  EXPECT_EQ(application.RunModalLoop(), -1);
  EXPECT_EQ(application.ModalLoopEnded(), 0);
  wm::DestroyWindow(window);
  wm::UnregisterClassA("ModalTestWindow");
}

TEST_F(ApplicationTest, CancelReenableClearsTheSkipOnlyWithAFlag) {
  TestApplication application;
  application.SkipNextReenable();
  // A flag of 0 must leave the skip in place; only the later call with 1 clears it.
  application.CancelReenable(0);
  EXPECT_EQ(application.SkipsNextReenable(), 1);
  application.CancelReenable(1);
  EXPECT_EQ(application.SkipsNextReenable(), 0);
}

TEST_F(ApplicationTest, TopLevelComponentList) {
  TestApplication application;
  // Count and Item are static and accept a null list, which counts as empty.
  EXPECT_EQ(ComponentList::Count(nullptr), 0);
  EXPECT_EQ(ComponentList::Item(nullptr, 0), nullptr);
  ComponentList* list = application.TopLevelComponents();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(application.TopLevelComponents(), list);
  TestComponent a("a", nullptr), b("b", nullptr);
  list->Add(&a);
  list->Add(&b);
  EXPECT_EQ(ComponentList::Count(list), 2);
  EXPECT_EQ(ComponentList::Item(list, 1), &b);
  EXPECT_EQ(ComponentList::Item(list, 2), nullptr);
  EXPECT_EQ(ComponentList::Item(list, -1), nullptr);
  // The first removal succeeds and moves b down to index 0; the second no longer finds a and
  // returns -1.
  EXPECT_EQ(list->Remove(&a), 0);
  EXPECT_EQ(list->Remove(&a), -1);
  EXPECT_EQ(ComponentList::Item(list, 0), &b);
}

}  // namespace
