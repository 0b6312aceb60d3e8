/*
 * Drives the window model's messages, focus, capture, cursor and scripted input, and compares what
 * the test windows received. Messages travel two ways: a sent one reaches the window procedure
 * inside the call, a posted one waits in a queue until PumpMessages hands it on. Scripted input
 * adds a stage in front, since a step must first be played to become a queued message. The tests
 * clear ReceivedMessages() after the setup, because creating windows and moving the focus also
 * leave entries there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/winmodel/model_fixture.h"
#include "winmodel/wininput.h"

namespace {

using MessageTest = TestWindowTest;

TEST_F(MessageTest, SendRunsAtOncePostWaitsForThePump) {
  wm::HWND window = MakeWindow(nullptr, 0, 0, 10, 10);
  ReceivedMessages().clear();
  // Pointer-wide parameters and results pass whole.
  const wm::WPARAM wide = ~wm::WPARAM{0} - 1;
  const wm::LPARAM pointer = reinterpret_cast<wm::LPARAM>(&window);
  // The test window answers WM_USER with its user data, so the result shows that a whole pointer
  // comes back.
  wm::SetWindowLongPtrA(window, wm::GWLP_USERDATA, pointer);
  EXPECT_EQ(wm::SendMessageA(window, wm::WM_USER, wide, pointer), pointer);
  EXPECT_EQ(ReceivedMessages().back(), (Received{window, wm::WM_USER, wide, pointer}));

  ReceivedMessages().clear();
  EXPECT_TRUE(wm::PostMessageA(window, wm::WM_USER + 1, 1, 2));
  EXPECT_TRUE(wm::PostMessageA(window, wm::WM_USER + 2, 3, 4));
  EXPECT_TRUE(wm::PostMessageA(nullptr, wm::WM_USER + 3, 0, 0));  // a thread message
  EXPECT_TRUE(ReceivedMessages().empty());
  EXPECT_EQ(wm::QueuedMessageCount(), 3);
  wm::MSG peeked;
  // PM_NOREMOVE leaves the message queued, so the pump below still delivers it.
  ASSERT_TRUE(wm::PeekMessageA(&peeked, nullptr, 0, 0, wm::PM_NOREMOVE));
  EXPECT_EQ(peeked.message, wm::WM_USER + 1);
  EXPECT_EQ(wm::PumpMessages(1), 1);
  EXPECT_EQ(ReceivedMessages(), (std::vector<Received>{{window, wm::WM_USER + 1, 1, 2}}));
  // The argument is an upper limit and the result counts the messages taken, including the thread
  // message.
  EXPECT_EQ(wm::PumpMessages(10), 2);
  EXPECT_EQ(ReceivedMessages().size(), 2u);  // the thread message reaches no window
  EXPECT_EQ(wm::PumpMessages(10), 0);
}

TEST_F(MessageTest, MessagesOfDeadWindowsGoNowhere) {
  wm::HWND window = MakeWindow(nullptr, 0, 0, 10, 10);
  wm::PostMessageA(window, wm::WM_USER, 0, 0);
  wm::DestroyWindow(window);
  // Destroying the window also removed the message already queued for it.
  EXPECT_EQ(wm::QueuedMessageCount(), 0);
  EXPECT_FALSE(wm::PostMessageA(window, wm::WM_USER, 0, 0));
  EXPECT_EQ(wm::SendMessageA(window, wm::WM_USER, 0, 0), 0);
}

TEST_F(MessageTest, FocusAndCaptureTellTheWindowsAndForgetDeadOnes) {
  wm::HWND a = MakeWindow(nullptr, 0, 0, 10, 10);
  wm::HWND b = MakeWindow(nullptr, 0, 0, 10, 10);
  ReceivedMessages().clear();
  EXPECT_EQ(wm::SetFocus(a), nullptr);
  EXPECT_EQ(wm::SetFocus(b), a);
  EXPECT_EQ(wm::GetFocus(), b);
  // Each message names the other window in wParam, and the old window loses the focus before the
  // new one gains it. The first entry has 0 because nothing had the focus.
  const std::vector<Received> expected = {
      {a, wm::WM_SETFOCUS, 0, 0},
      {a, wm::WM_KILLFOCUS, reinterpret_cast<wm::WPARAM>(b), 0},
      {b, wm::WM_SETFOCUS, reinterpret_cast<wm::WPARAM>(a), 0},
  };
  EXPECT_EQ(ReceivedMessages(), expected);
  EXPECT_EQ(wm::SetFocus(reinterpret_cast<wm::HWND>(12345)), nullptr);  // no window
  EXPECT_EQ(wm::GetFocus(), b);

  EXPECT_EQ(wm::SetCapture(a), nullptr);
  EXPECT_EQ(wm::SetCapture(b), a);
  // Only a is told, when b takes the capture from it. The first SetCapture had no earlier holder
  // to tell.
  EXPECT_EQ(MessagesNumbered(wm::WM_CAPTURECHANGED).size(), 1u);
  // At this point b holds both the focus and the capture, so one call tests both.
  wm::DestroyWindow(b);
  EXPECT_EQ(wm::GetFocus(), nullptr);
  EXPECT_EQ(wm::GetCapture(), nullptr);
  wm::SetCapture(a);
  EXPECT_TRUE(wm::ReleaseCapture());
  EXPECT_EQ(wm::GetCapture(), nullptr);
}

TEST_F(MessageTest, CursorShapesAreSharedAndOnlyTheSystemOnes) {
  wm::HCURSOR arrow = wm::LoadCursorA(nullptr, wm::MakeIntResource(wm::IDC_ARROW));
  wm::HCURSOR wait = wm::LoadCursorA(nullptr, wm::MakeIntResource(wm::IDC_WAIT));
  ASSERT_NE(arrow, nullptr);
  EXPECT_NE(arrow, wait);
  EXPECT_EQ(wm::LoadCursorA(nullptr, wm::MakeIntResource(wm::IDC_ARROW)), arrow);
  EXPECT_EQ(wm::CursorShape(wait), wm::IDC_WAIT);
  EXPECT_EQ(wm::LoadCursorA(nullptr, wm::MakeIntResource(1)), nullptr);
  EXPECT_EQ(wm::SetCursor(arrow), nullptr);
  EXPECT_EQ(wm::SetCursor(wait), arrow);
  EXPECT_EQ(wm::GetCursor(), wait);
  wm::SetCursorPos(12, 34);
  wm::POINT point;
  wm::GetCursorPos(&point);
  // The extra parentheses keep the macro from splitting its argument at the comma.
  EXPECT_EQ((std::pair(point.x, point.y)), std::pair(12, 34));
}

// The script plays the user: the pointer goes to the window under it (or
// the capture), in client coordinates; keys go to the focus.
TEST_F(MessageTest, InputScriptPostsWhatTheUserDid) {
  wm::HWND top = MakeWindow(nullptr, 100, 100, 200, 200);
  // The child's corner is at 110,110 on the screen and it ends at 160,160. The scripted point
  // 115,120 is therefore 5,10 in its client area.
  wm::HWND child = MakeWindow(top, 10, 10, 50, 50);
  wm::SetFocus(child);
  wm::ScriptMove(115, 120);
  wm::ScriptButton(wm::VK_LBUTTON, true);
  wm::ScriptMove(250, 250);
  wm::ScriptButton(wm::VK_LBUTTON, false);
  wm::ScriptKey('A', true);
  wm::ScriptEscape();
  // Four pointer steps, one key step, and two for Escape, which goes down and up.
  EXPECT_EQ(wm::PendingInputSteps(), 7);
  ReceivedMessages().clear();

  ASSERT_TRUE(wm::PlayInputStep());
  ASSERT_TRUE(wm::PlayInputStep());
  // The key state changes when the step is played, before its message is pumped.
  EXPECT_EQ(wm::GetKeyState(wm::VK_LBUTTON) & 0x8000, 0x8000);
  // The next point, 250,250, lies over the top window, so without the capture the move would not
  // belong to the child.
  wm::SetCapture(child);
  ASSERT_TRUE(wm::PlayInputStep());  // outside the child, but it has the capture
  ASSERT_TRUE(wm::PlayInputStep());
  EXPECT_EQ(wm::GetKeyState(wm::VK_LBUTTON) & 0x8000, 0);
  ASSERT_TRUE(wm::PlayInputStep());
  EXPECT_EQ(wm::GetAsyncKeyState('A') & 0x8000, 0x8000);
  ASSERT_TRUE(wm::PlayInputStep());
  ASSERT_TRUE(wm::PlayInputStep());
  EXPECT_FALSE(wm::PlayInputStep());
  // The high bit is clear because the key is up, and the low bit flips with each press.
  EXPECT_EQ(wm::GetKeyState(wm::VK_ESCAPE), 1);  // up, toggled once

  ReceivedMessages().clear();
  EXPECT_EQ(wm::PumpMessages(100), 7);
  // Pointer messages pack x in the low 16 bits of lParam and y above them: 250 less 110 gives 140
  // for both. The wParam is 1 while the left button is held and already 0 in the button-up
  // message.
  const std::vector<Received> expected = {
      {child, wm::WM_MOUSEMOVE, 0, 5 | (10 << 16)},
      {child, wm::WM_LBUTTONDOWN, 1, 5 | (10 << 16)},
      {child, wm::WM_MOUSEMOVE, 1, 140 | (140 << 16)},
      {child, wm::WM_LBUTTONUP, 0, 140 | (140 << 16)},
      {child, wm::WM_KEYDOWN, 'A', 1},
      {child, wm::WM_KEYDOWN, wm::VK_ESCAPE, 1},
      {child, wm::WM_KEYUP, wm::VK_ESCAPE, 1},
  };
  EXPECT_EQ(ReceivedMessages(), expected);
}

}  // namespace
