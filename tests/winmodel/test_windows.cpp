/*
 * Creates small trees of windows and checks handles, creation failures, text, window words,
 * geometry, z-order, visibility, painting and hit testing. Positions are given relative to the
 * parent, while GetWindowRect and WindowFromPoint work in screen coordinates, so many expected
 * numbers are sums along the tree. Windows of the test class record what they receive, and the
 * tests clear that record just before the step they examine. Windows of the STATIC class leave no
 * entries in it.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/winmodel/model_fixture.h"
#include "winmodel/winhandle.h"

namespace {

using WindowTest = TestWindowTest;

TEST_F(WindowTest, HandlesAreExactNeverReusedAndTaggedByKind) {
  wm::HWND first = MakeWindow(nullptr, 0, 0, 10, 10);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(wm::IsWindow(first));
  // A value above 32 bits makes any code that squeezes a handle into 32 bits fail visibly.
  EXPECT_GT(reinterpret_cast<uintptr_t>(first), uintptr_t{0xFFFFFFFF});  // 64 bits wide
  ASSERT_TRUE(wm::DestroyWindow(first));
  EXPECT_FALSE(wm::IsWindow(first));
  EXPECT_FALSE(wm::DestroyWindow(first));
  wm::HWND second = MakeWindow(nullptr, 0, 0, 10, 10);
  EXPECT_NE(second, first);
  EXPECT_FALSE(wm::IsWindow(first));
  // A live handle of another kind is no window, and a window no brush.
  const uint64_t brush = wm::NewHandle(wm::HandleKind::Brush, &second);
  EXPECT_FALSE(wm::IsWindow(wm::HandleOf<wm::HWND>(brush)));
  EXPECT_EQ(wm::FindHandle(wm::HandleValue(second), wm::HandleKind::Brush), nullptr);
  // Released here because it refers to a local variable that ends with the test.
  wm::ReleaseHandle(brush);
  EXPECT_FALSE(wm::IsWindow(nullptr));
}

TEST_F(WindowTest, CreationFailsForUnknownClassesParentsAndRefusals) {
  EXPECT_EQ(wm::CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                nullptr),
            nullptr);
  EXPECT_EQ(MakeWindow(nullptr, 0, 0, 1, 1, wm::WS_CHILD), nullptr);  // a child needs a parent
  // Handed over as the creation parameter, this makes the test window refuse WM_CREATE.
  int fail = 1;
  EXPECT_EQ(wm::CreateWindowExA(0, "testwindow", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                &fail),
            nullptr);
  ASSERT_EQ(MessagesNumbered(wm::WM_CREATE).size(), 1u);
  EXPECT_EQ(MessagesNumbered(wm::WM_DESTROY).size(), 1u);  // the refused window went away
  // None of the failed creations left a top-level window behind.
  EXPECT_EQ(wm::GetZOrder(nullptr, nullptr, 0), 0);
  wm::WNDCLASSA again{TestWindowProc, 0, "TESTWINDOW"};
  EXPECT_EQ(wm::RegisterClassA(&again), 0);  // names ignore ASCII case
}

TEST_F(WindowTest, TreeTextAndWindowWords) {
  wm::HWND top = MakeWindow(nullptr, 100, 50, 300, 200);
  // For a child window the menu argument carries its control id, which GetDlgItem looks up below.
  wm::HWND child = wm::CreateWindowExA(0, "STATIC", "label", wm::WS_CHILD | wm::WS_VISIBLE, 10,
                                       20, 30, 40, top, reinterpret_cast<wm::HMENU>(1002),
                                       nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(wm::GetParent(child), top);
  EXPECT_EQ(wm::GetParent(top), nullptr);
  EXPECT_EQ(wm::GetDlgItem(top, 1002), child);
  EXPECT_EQ(wm::GetDlgItem(top, 1001), nullptr);

  char text[8];
  EXPECT_EQ(wm::GetWindowTextA(child, text, sizeof text), 5);
  EXPECT_STREQ(text, "label");
  wm::SendMessageA(child, wm::WM_SETTEXT, 0, reinterpret_cast<wm::LPARAM>("a longer text"));
  // Eight bytes hold seven characters and the terminator, and the result counts only the
  // characters.
  EXPECT_EQ(wm::GetWindowTextA(child, text, sizeof text), 7);  // cut to the buffer
  EXPECT_STREQ(text, "a longe");

  // Window words hold whole pointers.
  const wm::LONG_PTR pointer = reinterpret_cast<wm::LONG_PTR>(&text);
  // Setting a word returns its earlier value, 0 in a new window. The class has two words of eight
  // bytes, at offsets 0 and 8, so offset 16 is outside.
  EXPECT_EQ(wm::SetWindowLongPtrA(top, 0, pointer), 0);
  EXPECT_EQ(wm::SetWindowLongPtrA(top, 8, -1), 0);
  EXPECT_EQ(wm::GetWindowLongPtrA(top, 0), pointer);
  EXPECT_EQ(wm::GetWindowLongPtrA(top, 8), -1);
  EXPECT_EQ(wm::SetWindowLongPtrA(top, 16, 1), 0);  // past the class's words
  EXPECT_EQ(wm::GetWindowLongPtrA(top, 16), 0);
  wm::SetWindowLongPtrA(top, wm::GWLP_USERDATA, pointer);
  EXPECT_EQ(wm::SendMessageA(top, wm::WM_USER, 0, 0), pointer);

  // Destroying the parent destroys the child, parent first.
  ReceivedMessages().clear();
  wm::HWND grandchild = MakeWindow(top, 0, 0, 1, 1);
  wm::HWND inner = MakeWindow(grandchild, 0, 0, 1, 1);
  // Drops the messages from creating the last two windows, so only those of the destruction
  // remain.
  ReceivedMessages().clear();
  ASSERT_TRUE(wm::DestroyWindow(top));
  const auto destroyed = MessagesNumbered(wm::WM_DESTROY);
  // Four windows die but three are recorded, since the STATIC child does not use the test
  // procedure. Its end is checked through IsWindow instead.
  ASSERT_EQ(destroyed.size(), 3u);
  EXPECT_EQ(destroyed[0].window, top);
  EXPECT_EQ(destroyed[1].window, grandchild);
  EXPECT_EQ(destroyed[2].window, inner);
  EXPECT_FALSE(wm::IsWindow(child));
  EXPECT_FALSE(wm::IsWindow(inner));
}

TEST_F(WindowTest, RectanglesMovesAndZOrder) {
  wm::HWND top = MakeWindow(nullptr, 100, 50, 300, 200);
  wm::HWND a = MakeWindow(top, 10, 20, 30, 40);
  wm::HWND b = MakeWindow(top, 0, 0, 5, 5);
  wm::RECT rect;
  // The parent's corner is added to the child's: 100 + 10 and 50 + 20 give 110,70, and the size 30
  // by 40 gives the far corner 140,110.
  ASSERT_TRUE(wm::GetWindowRect(a, &rect));
  EXPECT_EQ((std::tuple(rect.left, rect.top, rect.right, rect.bottom)),
            std::tuple(110, 70, 140, 110));
  ASSERT_TRUE(wm::GetClientRect(a, &rect));
  EXPECT_EQ((std::tuple(rect.left, rect.top, rect.right, rect.bottom)), std::tuple(0, 0, 30, 40));

  ReceivedMessages().clear();
  // Position and width both change, so one move and one size message are due.
  ASSERT_TRUE(wm::MoveWindow(a, 1, 2, 50, 40, 0));
  EXPECT_EQ(MessagesNumbered(wm::WM_MOVE).size(), 1u);
  EXPECT_EQ(MessagesNumbered(wm::WM_SIZE).size(), 1u);
  // The width is in the low 16 bits and the height above them.
  EXPECT_EQ(MessagesNumbered(wm::WM_SIZE)[0].lParam, 50 | (40 << 16));
  wm::GetWindowRect(a, &rect);
  EXPECT_EQ((std::tuple(rect.left, rect.top, rect.right, rect.bottom)),
            std::tuple(101, 52, 151, 92));

  // SetWindowPos: size only, then the z-order only.
  wm::SetWindowPos(a, nullptr, 99, 99, 7, 8, wm::SWP_NOMOVE | wm::SWP_NOZORDER);
  wm::GetWindowRect(a, &rect);
  EXPECT_EQ((std::tuple(rect.left, rect.top, rect.right, rect.bottom)),
            std::tuple(101, 52, 108, 60));
  // There is room for one more than expected, so an extra child would show in the count.
  wm::HWND order[3];
  ASSERT_EQ(wm::GetZOrder(top, order, 3), 2);
  // The list runs from front to back, and a window created later starts behind its siblings.
  EXPECT_EQ(std::vector<wm::HWND>(order, order + 2), (std::vector<wm::HWND>{a, b}));
  wm::SetWindowPos(b, wm::HWND_TOP, 0, 0, 0, 0, wm::SWP_NOSIZE | wm::SWP_NOMOVE);
  wm::GetZOrder(top, order, 3);
  EXPECT_EQ(std::vector<wm::HWND>(order, order + 2), (std::vector<wm::HWND>{b, a}));
  // The second argument names the window to follow, so b goes directly behind a.
  wm::SetWindowPos(b, a, 0, 0, 0, 0, wm::SWP_NOSIZE | wm::SWP_NOMOVE);
  wm::GetZOrder(top, order, 3);
  EXPECT_EQ(std::vector<wm::HWND>(order, order + 2), (std::vector<wm::HWND>{a, b}));
  wm::GetWindowRect(b, &rect);
  EXPECT_EQ((std::tuple(rect.left, rect.top)), std::tuple(100, 50));  // did not move
}

TEST_F(WindowTest, EnabledVisibleAndPainting) {
  // Style 0 leaves out WS_VISIBLE, so the window starts hidden.
  wm::HWND top = MakeWindow(nullptr, 0, 0, 10, 10, 0);
  wm::HWND child = MakeWindow(top, 0, 0, 5, 5);
  EXPECT_FALSE(wm::IsWindowVisible(child));  // its parent is hidden
  // The result tells whether the window was visible before the call, not whether the call worked.
  EXPECT_FALSE(wm::ShowWindow(top, wm::SW_SHOW));
  EXPECT_TRUE(wm::IsWindowVisible(child));
  EXPECT_TRUE(wm::ShowWindow(top, wm::SW_HIDE));
  EXPECT_FALSE(wm::IsWindowVisible(top));
  wm::SetWindowPos(top, nullptr, 0, 0, 0, 0,
                   wm::SWP_NOSIZE | wm::SWP_NOMOVE | wm::SWP_NOZORDER | wm::SWP_SHOWWINDOW);
  EXPECT_TRUE(wm::IsWindowVisible(top));

  ReceivedMessages().clear();
  EXPECT_TRUE(wm::IsWindowEnabled(child));
  // The result tells whether the window was disabled before the call.
  EXPECT_FALSE(wm::EnableWindow(child, 0));  // was enabled
  EXPECT_FALSE(wm::IsWindowEnabled(child));
  EXPECT_TRUE(wm::EnableWindow(child, 0));   // was disabled; no change, no message
  EXPECT_TRUE(wm::EnableWindow(child, 1));
  // One message for disabling and one for enabling; the repeated disable sent none.
  EXPECT_EQ(MessagesNumbered(wm::WM_ENABLE).size(), 2u);

  ReceivedMessages().clear();
  // With nothing invalid the call still succeeds but sends no paint message.
  EXPECT_TRUE(wm::UpdateWindow(child));
  EXPECT_TRUE(MessagesNumbered(wm::WM_PAINT).empty());
  wm::InvalidateRect(child, nullptr, 1);
  EXPECT_TRUE(wm::IsInvalid(child));
  wm::UpdateWindow(child);
  // The first update painted the window and made it valid, so this one has nothing to do.
  wm::UpdateWindow(child);
  EXPECT_EQ(MessagesNumbered(wm::WM_PAINT).size(), 1u);
  EXPECT_FALSE(wm::IsInvalid(child));
}

TEST_F(WindowTest, PointsAndWindowsUnderThem) {
  const wm::RECT rect{10, 20, 30, 40};
  EXPECT_TRUE(wm::PtInRect(&rect, {10, 20}));
  EXPECT_FALSE(wm::PtInRect(&rect, {30, 20}));  // right and bottom are outside
  EXPECT_FALSE(wm::PtInRect(&rect, {10, 40}));
  wm::HWND top = MakeWindow(nullptr, 100, 100, 200, 200);
  wm::HWND child = MakeWindow(top, 10, 10, 20, 20);
  // Covers 150 to 170 on the screen. Being hidden, it does not catch the point 155,155, which goes
  // to the top window behind it.
  MakeWindow(top, 50, 50, 20, 20, 0);  // hidden
  EXPECT_EQ(wm::WindowFromPoint({115, 115}), child);
  EXPECT_EQ(wm::WindowFromPoint({155, 155}), top);
  EXPECT_EQ(wm::WindowFromPoint({5, 5}), nullptr);
}

}  // namespace
