/*
 * These tests follow a component's bounds from the caller's twips to the stored pixels, at 15
 * twips to a pixel, so 150 stands for 10. The unchecked setters convert, clamp to 16 bits and
 * notify the owner, while the checked ones first test the range and report a refusal to the
 * application. Later tests use the stored bounds for z-order and for placing components inside
 * windowless owners, whose offsets add up until a real window is reached.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/window/gui_fixture.h"

namespace {

// A windowless component whose width is still 0, as no setter leaves it.
class ZeroWidth : public TestWindowless {
public:
  explicit ZeroWidth(Component* owner) : TestWindowless("zero", owner, 0, 0, 150, 150) {
    // Set directly once the base constructor has stored its 10 pixels, since going through a
    // setter would raise the 0 to 1.
    pixelWidth_ = 0;
  }
};

TEST_F(GuiTest, SetPixelBoundsRaisesSizesToOneAndClampsToSixteenBits) {
  GuiTestApplication application;
  TestForm form(&application);
  TestWindowless child("child", &form, 0, 0, 150, 150);
  // Both sizes come out as 1, and giving them explicitly clears their default marks. One call
  // leaves one log entry, although position and size both changed.
  EXPECT_EQ(child.SetPixelBounds(10, 10, 0, -5), 0);
  EXPECT_EQ(child.GetPixelWidth(), 1);
  EXPECT_EQ(child.GetPixelHeight(), 1);
  EXPECT_EQ(child.WidthIsDefault(), 0);
  EXPECT_EQ(child.HeightIsDefault(), 0);
  EXPECT_EQ(form.log, (CallLog{"ChildLayoutChanged child -1"}));

  // Positions are held to -32768..32767 and sizes to 1..32767. Move2 reaches the same limits after
  // converting from twips.
  child.SetPixelBounds(40000, -40000, 70000, 10);
  EXPECT_EQ(child.GetPixelLeft(), 32767);
  EXPECT_EQ(child.GetPixelTop(), -32768);
  EXPECT_EQ(child.GetPixelWidth(), 32767);
  EXPECT_EQ(child.Move2(Twips(40000), Twips(-40000)), 0);
  EXPECT_EQ(child.GetPixelLeft(), 32767);
  EXPECT_EQ(child.GetPixelTop(), -32768);

  // Holding the layout, the owner hears nothing.
  form.log.clear();
  form.SetLayoutHold(-1);
  child.SetPixelBounds(1, 1, 1, 1);
  EXPECT_TRUE(form.log.empty());
}

TEST_F(GuiTest, AValueThatConvertsToTheStoredPixelsKeepsItsMark) {
  GuiTestApplication application;
  TestForm form(&application);
  const float d = ZwDefaultCoordinate();
  TestWindowless child("child", &form, d, d, d, d);
  EXPECT_EQ(child.SetLeft(3.0f), 0);  // 3 twips: 0 pixels
  EXPECT_EQ(child.LeftIsDefault(), -1);
  // 12 pixels differ from the stored 0, so this time the value is written and the mark goes.
  // Reading it back converts 12 * 15 = 180 twips.
  EXPECT_EQ(child.SetLeft(Twips(12)), 0);
  EXPECT_EQ(child.GetPixelLeft(), 12);
  EXPECT_EQ(child.LeftIsDefault(), 0);
  EXPECT_FLOAT_EQ(child.GetLeft(), Twips(12));
}

TEST_F(GuiTest, Move3RefusesANegativeWidthButNotMinusZero) {
  GuiTestApplication application;
  TestForm form(&application);
  TestWindowless child("child", &form, 0, 0, 150, 150);
  // A refused size refuses the whole move: the left edge stays at 0 although the new position was
  // fine.
  EXPECT_EQ(child.Move3(Twips(5), Twips(6), -1.0f), -1);
  EXPECT_EQ(child.GetPixelLeft(), 0);
  // -0.0f is not less than 0, so it passes the test for a negative size.
  EXPECT_EQ(child.Move3(Twips(5), Twips(6), -0.0f), 0);
  EXPECT_EQ(child.GetPixelLeft(), 5);
  EXPECT_EQ(child.GetPixelTop(), 6);
  // A size of 0 converts as the default size does.
  EXPECT_EQ(child.GetPixelWidth(), WidthToPixels(&form, -0.0f));
  // The height is the bad value here, and again nothing before it has been applied: left is still
  // 5 and not 0.
  EXPECT_EQ(child.Move4(0, 0, Twips(2), -3.0f), -1);
  EXPECT_EQ(child.GetPixelLeft(), 5);
}

TEST_F(GuiTest, CheckedSettersTestTheRange) {
  GuiTestApplication application;
  TestForm form(&application);
  TestWindowless child("child", &form, Twips(7), 0, 150, 150);
  // 16400 pixels are 246000 twips, beyond the accepted range, which gives -6. A negative size
  // gives -1. The value returned is also the code of the error that reaches the application.
  EXPECT_EQ(child.SetLeftChecked(Twips(16400)), -6);
  EXPECT_EQ(child.GetPixelLeft(), 7);
  EXPECT_EQ(child.SetWidthChecked(-1.0f), -1);
  ASSERT_EQ(application.errors.size(), 2u);
  EXPECT_EQ(application.errors[0]->Code(), -6);
  EXPECT_EQ(application.errors[1]->Code(), -1);
  EXPECT_EQ(child.SetTopChecked(Twips(20)), 0);
  EXPECT_EQ(child.GetPixelTop(), 20);

  // Not a number is no coordinate: refused, and every bound stays.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  using Setter = int32_t (GuiComponent::*)(float);
  // Comparisons with NaN are false, so a plain range test would let it through and the conversion
  // to an integer would be undefined. Each of the four setters needs its own refusal, which brings
  // the two earlier errors to six.
  for (Setter setter : {&GuiComponent::SetLeftChecked, &GuiComponent::SetTopChecked,
                        &GuiComponent::SetWidthChecked, &GuiComponent::SetHeightChecked}) {
    EXPECT_EQ((child.*setter)(nan), -1);
  }
  EXPECT_EQ(application.errors.size(), 6u);
  EXPECT_EQ(application.errors.back()->Code(), -1);
  EXPECT_EQ(child.GetPixelLeft(), 7);
  EXPECT_EQ(child.GetPixelTop(), 20);
  EXPECT_EQ(child.GetPixelWidth(), 10);
  EXPECT_EQ(child.GetPixelHeight(), 10);
}

// A size of 0 is none a component can have (the unchecked setters give
// the default size for it): the checked setters refuse it, -0 too, and
// report it; the size stays.
TEST_F(GuiTest, CheckedSettersRefuseASizeOfZero) {
  GuiTestApplication application;
  TestForm form(&application);
  TestWindowless child("child", &form, 0, 0, Twips(10), Twips(12));
  using Setter = int32_t (GuiComponent::*)(float);
  for (const float zero : {0.0f, -0.0f}) {
    for (Setter setter : {&GuiComponent::SetWidthChecked, &GuiComponent::SetHeightChecked}) {
      // Counted anew for each call, so that every refusal is seen to add exactly one error.
      const size_t reported = application.errors.size();
      EXPECT_EQ((child.*setter)(zero), -1);
      ASSERT_EQ(application.errors.size(), reported + 1);
      EXPECT_EQ(application.errors.back()->Code(), -1);
      EXPECT_EQ(child.GetPixelWidth(), 10);
      EXPECT_EQ(child.GetPixelHeight(), 12);
    }
  }
  // The smallest size a pixel gives is taken.
  EXPECT_EQ(child.SetWidthChecked(Twips(1)), 0);
  EXPECT_EQ(child.GetPixelWidth(), 1);
}

TEST_F(GuiTest, ZOrderMovesAWindowlessChildInItsOwnersList) {
  GuiTestApplication application;
  TestForm form(&application);
  TestWindowless a("a", &form, 0, 0, 15, 15), b("b", &form, 0, 0, 15, 15),
      c("c", &form, 0, 0, 15, 15);
  // Constructing a windowless child does not enter it in this list, so each is added by hand. From
  // a, b, c, sending a to the end gives b, c, a, and bringing c to the front gives c, b, a.
  for (GuiComponent* child : {&a, &b, &c}) form.AddWindowlessChild(child);
  a.ZOrder(0);  // to the end
  EXPECT_EQ(form.ChildAt(2), &a);
  c.ZOrder(1);  // to the front
  EXPECT_EQ(form.ChildAt(0), &c);
  EXPECT_EQ(form.ChildAt(1), &b);
  EXPECT_EQ(form.ChildAt(3), nullptr);
  EXPECT_EQ(form.ChildAt(-1), nullptr);

  // A windowed component goes to the top or the bottom of its siblings.
  form.MakeWindow();
  TestControl x("x", &form), y("y", &form);
  x.MakeWindow(form.GetNativeWindow());
  y.MakeWindow(form.GetNativeWindow());
  wm::HWND order[2];
  // GetZOrder lists the topmost window first, so after ZOrder(1) x is last of the two, and after
  // ZOrder(0) it is first.
  x.ZOrder(1);
  wm::GetZOrder(form.GetHwnd(), order, 2);
  EXPECT_EQ(order[1], x.GetHwnd());
  x.ZOrder(0);
  wm::GetZOrder(form.GetHwnd(), order, 2);
  EXPECT_EQ(order[0], x.GetHwnd());
}

TEST_F(GuiTest, BoundsInWindowAddWindowlessOwners) {
  GuiTestApplication application;
  TestForm form(&application);
  TestWindowless frame("frame", &form, Twips(10), Twips(20), Twips(100), Twips(100));
  ZeroWidth zero(&frame);
  // The frame's offset is added to the child's own: left 10 + 3 = 13, top 20 + 4 = 24, right 13 +
  // 5 = 18 and bottom 24 + 6 = 30.
  zero.SetPixelBounds(3, 4, 5, 6);
  int32_t rect[4];
  zero.GetBoundsInWindow(rect);
  EXPECT_EQ((std::vector<int32_t>{rect[0], rect[1], rect[2], rect[3]}),
            (std::vector<int32_t>{13, 24, 18, 30}));
  // Its width is still 0, and the rectangle is made one pixel wide so that it is never empty.
  ZeroWidth unset(&frame);
  unset.GetBoundsInWindow(rect);
  EXPECT_EQ(rect[2] - rect[0], 1);

  // A windowed child of a windowless frame is placed by the frame's offset.
  form.MakeWindow();
  TestControl control("control", &frame);
  control.MakeWindow(form.GetNativeWindow());
  // The frame has no window, so the control's parent window is the form's and the frame's 10 and
  // 20 have to be added: 1 + 10 = 11 and 2 + 20 = 22.
  control.SetPixelBounds(1, 2, 30, 40);
  wm::RECT placed;
  wm::GetWindowRect(control.GetHwnd(), &placed);
  EXPECT_EQ(placed.left, 11);
  EXPECT_EQ(placed.top, 22);
  EXPECT_EQ(placed.right - placed.left, 30);
  // A windowless component answers with the window it lies in.
  EXPECT_EQ(frame.GetWindowHandle(), form.GetHwnd());
}

TEST_F(GuiTest, ClientSizeOfAWindow) {
  GuiTestApplication application;
  TestForm form(&application);
  // Without a window the client size is 0, and GetHwnd stays null until MakeWindow has run.
  EXPECT_EQ(form.ClientWidthOf(nullptr), 0);
  EXPECT_EQ(form.ClientHeightOf(nullptr), 0);
  EXPECT_EQ(form.GetHwnd(), nullptr);
  form.MakeWindow();
  // 12000 / 15 = 800.
  EXPECT_EQ(form.ClientWidthOf(form.GetHwnd()), 800);  // 12000 twips
  EXPECT_EQ(form.ClientHeightOf(form.GetHwnd()), 600);
  EXPECT_EQ(form.GetScaleHwnd(), form.GetHwnd());
}

}  // namespace
