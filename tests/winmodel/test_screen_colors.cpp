/*
 * Checks the model's virtual screen, device contexts, system colours, brushes and beeps. The
 * screen settings are shared by the whole model, so a change shows in the next device context and
 * lasts until ResetModel. Handles that are released or unknown answer with zero, null or false.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/winmodel/model_fixture.h"
#include "winmodel/wincolor.h"
#include "winmodel/winscreen.h"

namespace {

using ScreenTest = ModelTest;

// Takes a fresh screen context for each value and gives it back, so the result reflects the
// current settings and no context is left open.
int32_t Caps(int32_t index) {
  wm::HDC dc = wm::GetDC(nullptr);
  const int32_t value = wm::GetDeviceCaps(dc, index);
  EXPECT_TRUE(wm::ReleaseDC(nullptr, dc));
  return value;
}

TEST_F(ScreenTest, VirtualScreenIsConfigurable) {
  EXPECT_EQ(Caps(wm::HORZRES), 1024);
  EXPECT_EQ(Caps(wm::VERTRES), 768);
  EXPECT_EQ(Caps(wm::LOGPIXELSX), 96);
  EXPECT_EQ(Caps(wm::LOGPIXELSY), 96);
  EXPECT_EQ(Caps(wm::BITSPIXEL), 32);
  // The order is width, height, horizontal and vertical dots per inch, then bits per pixel. The
  // two densities differ so that a mix-up would show.
  wm::SetScreen({800, 600, 120, 144, 16});
  EXPECT_EQ(Caps(wm::HORZRES), 800);
  EXPECT_EQ(Caps(wm::VERTRES), 600);
  EXPECT_EQ(Caps(wm::LOGPIXELSX), 120);
  EXPECT_EQ(Caps(wm::LOGPIXELSY), 144);
  EXPECT_EQ(Caps(wm::BITSPIXEL), 16);
  wm::ResetModel();
  EXPECT_EQ(Caps(wm::HORZRES), 1024);
}

TEST_F(ScreenTest, DeviceContextsAreReleasedOnceByTheirWindow) {
  wm::HDC dc = wm::GetDC(nullptr);
  EXPECT_FALSE(wm::ReleaseDC(reinterpret_cast<wm::HWND>(1), dc));  // not its window
  EXPECT_TRUE(wm::ReleaseDC(nullptr, dc));
  EXPECT_FALSE(wm::ReleaseDC(nullptr, dc));
  EXPECT_EQ(wm::GetDeviceCaps(dc, wm::HORZRES), 0);
  EXPECT_EQ(wm::GetDC(reinterpret_cast<wm::HWND>(1)), nullptr);
}

TEST_F(ScreenTest, TwentyOneSystemColours) {
  std::set<wm::COLORREF> colors;
  for (int32_t i = 0; i < wm::SystemColorCount; ++i) {
    // A colour uses the low 24 bits, so the top byte must stay clear.
    EXPECT_LE(wm::GetSysColor(i), 0xFFFFFFu) << i;
    colors.insert(wm::GetSysColor(i));
  }
  EXPECT_GT(colors.size(), 2u);
  EXPECT_NE(wm::GetSysColor(wm::COLOR_WINDOW), wm::GetSysColor(wm::COLOR_WINDOWTEXT));
  // Valid indexes run from 0 to 20, so this is the first one past the end.
  EXPECT_EQ(wm::GetSysColor(21), 0u);
  EXPECT_EQ(wm::GetSysColor(-1), 0u);
}

TEST_F(ScreenTest, BrushesLiveUntilDeleted) {
  const int32_t live = wm::LiveBrushCount();
  wm::HBRUSH brush = wm::CreateSolidBrush(0x123456);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(wm::BrushColor(brush), 0x123456u);
  EXPECT_EQ(wm::LiveBrushCount(), live + 1);
  EXPECT_TRUE(wm::DeleteObject(brush));
  EXPECT_FALSE(wm::DeleteObject(brush));
  EXPECT_EQ(wm::LiveBrushCount(), live);
  // A deleted brush reads as 0, no longer as its old colour.
  EXPECT_EQ(wm::BrushColor(brush), 0u);
}

TEST_F(ScreenTest, BeepsAreCountedAndHelpAlwaysFails) {
  // The counter is compared with its earlier value, so beeps made before do not matter.
  const int32_t beeps = wm::BeepCount();
  EXPECT_TRUE(wm::MessageBeep(0xFFFFFFFF));
  EXPECT_EQ(wm::BeepCount(), beeps + 1);
  EXPECT_EQ(wm::WinHelpA(nullptr, "/some/file.hlp", wm::HELP_CONTEXT, 1), 0);
}

}  // namespace
