/*
 * Exercises the colour routines, the range predicates and the small window helpers against the
 * modelled window system. A colour value is either a plain 24-bit colour or a system index marked
 * by the top bit, and validity, resolving and brush making are checked to read it alike. Brushes
 * are shared and counted per colour, so the tests pair each successful GetColorBrush with a
 * ReleaseColorBrush and compare live counts with one taken at the start.
 */
#include <gtest/gtest.h>

#include "tests/window/window_fixture.h"
#include "window/zwchecks.h"
#include "window/zwcolor.h"
#include "window/zwwinroutines.h"
#include "winmodel/wincolor.h"
#include "winmodel/winwindow.h"

namespace {

using ColorTest = WindowLayerTest;

// The top bit marks a system index: 5 becomes 0x80000005, a negative int32_t.
constexpr int32_t SystemColor(uint32_t index) { return static_cast<int32_t>(0x80000000u | index); }

TEST_F(ColorTest, ValidColoursAndSystemIndexes) {
  EXPECT_TRUE(IsValidColor(0));
  EXPECT_TRUE(IsValidColor(0xFFFFFF));
  // A bit above the 24 colour bits without the top bit: neither a plain colour nor an index.
  EXPECT_FALSE(IsValidColor(0x01000000));
  EXPECT_TRUE(IsValidColor(SystemColor(0)));
  EXPECT_TRUE(IsValidColor(SystemColor(0x14)));
  EXPECT_FALSE(IsValidColor(SystemColor(0x15)));
  // The index is the low 31 bits: a low byte below 21 does not make one valid.
  EXPECT_FALSE(IsValidColor(SystemColor(0x105)));
}

TEST_F(ColorTest, ResolveAndBrushesReadTheIndexAlike) {
  EXPECT_EQ(ResolveColor(SystemColor(5)), wm::GetSysColor(wm::COLOR_WINDOW));
  // An index past 0x14 resolves to 0.
  EXPECT_EQ(ResolveColor(SystemColor(0x15)), 0u);
  EXPECT_EQ(ResolveColor(SystemColor(0x105)), 0u);
  EXPECT_EQ(ResolveColor(0x123456), 0x123456u);
  // A brush of a system colour paints what ResolveColor gives, for any index.
  for (uint32_t index : {5u, 0x15u, 0x10005u}) {
    // 0x10005 holds 5 in its low 16 bits, so cutting the index to a word on one side only would
    // make the two colours differ.
    wm::HBRUSH brush = GetColorBrush(SystemColor(index));
    EXPECT_EQ(wm::BrushColor(brush), ResolveColor(SystemColor(index))) << index;
    ReleaseColorBrush(SystemColor(index));
  }
}

TEST_F(ColorTest, OneBrushPerColourUntilTheLastRelease) {
  const int32_t live = wm::LiveBrushCount();
  EXPECT_EQ(LookupColorBrush(0x00FF00), nullptr);
  wm::HBRUSH first = GetColorBrush(0x00FF00);
  wm::HBRUSH second = GetColorBrush(0x00FF00);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(LookupColorBrush(0x00FF00), first);
  EXPECT_EQ(wm::LiveBrushCount(), live + 1);
  // Two gets need two releases; the first one only lowers the count.
  ReleaseColorBrush(0x00FF00);
  EXPECT_EQ(wm::BrushColor(first), 0x00FF00u);  // still alive
  ReleaseColorBrush(0x00FF00);
  EXPECT_EQ(wm::LiveBrushCount(), live);
  EXPECT_EQ(LookupColorBrush(0x00FF00), nullptr);
  ReleaseColorBrush(0x00FF00);  // nothing left to release
  EXPECT_EQ(wm::LiveBrushCount(), live);
}

// -1 passes as an index but not as a count, and an empty string is still non-null.
TEST(Checks, Ranges) {
  EXPECT_TRUE(IsValidIndex(-1));
  EXPECT_TRUE(IsValidIndex(32767));
  EXPECT_FALSE(IsValidIndex(-2));
  EXPECT_TRUE(IsValidCount(0));
  EXPECT_FALSE(IsValidCount(-1));
  EXPECT_TRUE(IsNonNull(""));
  EXPECT_FALSE(IsNonNull(nullptr));
  EXPECT_TRUE(IsPositive(1));
  EXPECT_FALSE(IsPositive(0));
  EXPECT_TRUE(IsValidDragMode(1));
  EXPECT_FALSE(IsValidDragMode(2));
  EXPECT_TRUE(IsValidDragAction(2));
  EXPECT_FALSE(IsValidDragAction(3));
  EXPECT_FALSE(IsValidDragAction(-1));
  EXPECT_TRUE(IsValidPointer(13));
  EXPECT_FALSE(IsValidPointer(14));
  EXPECT_FALSE(IsValidPointer(-1));
}

using RoutineTest = WindowLayerTest;

wm::LRESULT PlainProc(wm::HWND w, wm::UINT m, wm::WPARAM p, wm::LPARAM l) {
  return wm::DefWindowProcA(w, m, p, l);
}

TEST_F(RoutineTest, WindowRoutines) {
  // The function-local static registers the class once per process, so repeating the test does not
  // register the name again.
  static const bool registered = [] {
    wm::WNDCLASSA windowClass{PlainProc, 0, "RoutineWindow"};
    return wm::RegisterClassA(&windowClass) != 0;
  }();
  ASSERT_TRUE(registered);
  auto make = [](wm::HWND parent, wm::DWORD style) {
    return wm::CreateWindowExA(0, "RoutineWindow", "", style, 5, 5, 10, 10, parent, nullptr,
                               nullptr, nullptr);
  };
  // The tree is top over a and b, with inner under a; top is made without WS_VISIBLE.
  wm::HWND top = make(nullptr, 0);
  wm::HWND a = make(top, wm::WS_CHILD);
  wm::HWND b = make(top, wm::WS_CHILD);
  wm::HWND inner = make(a, wm::WS_CHILD);
  EXPECT_TRUE(IsDescendantWindow(top, inner));
  EXPECT_TRUE(IsDescendantWindow(a, a));
  EXPECT_FALSE(IsDescendantWindow(b, inner));
  EXPECT_FALSE(IsDescendantWindow(inner, top));

  // After b, shown, neither moved nor sized.
  EXPECT_TRUE(SetWindowOrder(a, b));
  wm::HWND order[2];
  wm::GetZOrder(top, order, 2);
  EXPECT_EQ(order[0], b);
  EXPECT_EQ(order[1], a);
  EXPECT_TRUE(wm::IsWindowVisible(a) == 0);  // its parent is hidden
  wm::ShowWindow(top, wm::SW_SHOW);
  EXPECT_TRUE(wm::IsWindowVisible(a));
  wm::RECT rect;
  wm::GetClientRect(a, &rect);
  EXPECT_EQ(rect.right, 10);

  // The far edge is outside: with an extent of 10, 9 is in and 10 is out.
  EXPECT_TRUE(PointInBounds(0, 0, 10, 10, 0, 9));
  EXPECT_FALSE(PointInBounds(0, 0, 10, 10, 10, 0));

  const int32_t beeps = wm::BeepCount();
  SystemBeep();
  EXPECT_EQ(wm::BeepCount(), beeps + 1);
}

}  // namespace
