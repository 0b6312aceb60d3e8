/*
 * Checks the property setters and getters of components: colours, fonts, visibility, enabled
 * state, caption and picture. Setters answer 0 when they accept a value and -1 when they refuse
 * it, and the application's error list tells a reported refusal from a quiet one. The tests also
 * follow what a property holds on to, such as a brush, a font record or an icon, since setting the
 * same value twice must not take a second hold. Changes of visible or enabled state are followed
 * through the form's call log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "tests/window/gui_fixture.h"
#include "tests/window/icon_file.h"
#include "window/zwcolor.h"
#include "window/zwfont.h"
#include "window/zwicon.h"

namespace {

TEST_F(GuiTest, ColoursAreCheckedAndHoldOneBrushEach) {
  GuiTestApplication application;
  TestForm form(&application);
  TestWindowless child("child", &form, 0, 0, 150, 150);
  EXPECT_EQ(child.GetBackColor(), static_cast<int32_t>(0x80000005u));
  EXPECT_EQ(child.GetForeColor(), static_cast<int32_t>(0x80000008u));
  // The rows sit on both sides of each limit: 0x80000014 is the last system colour taken and
  // 0xFFFFFF the largest plain one. Two refused rows through two setters make the four errors
  // expected below.
  struct Case {
    uint32_t color;
    int32_t result;
  } cases[] = {{0x80000014u, 0}, {0x80000015u, -1}, {0x1000000u, -1}, {0xFFFFFFu, 0}};
  for (const Case& c : cases) {
    const auto color = static_cast<int32_t>(c.color);
    EXPECT_EQ(child.SetBackColor(color), c.result) << std::hex << c.color;
    EXPECT_EQ(child.SetForeColor(color), c.result) << std::hex << c.color;
  }
  EXPECT_EQ(application.errors.size(), 4u);  // each refusal reported
  EXPECT_EQ(child.GetBackColor(), 0xFFFFFF);

  // The current colour again takes no second use of the brush: one change
  // away releases the only one.
  const int32_t teal = 0x808000;
  // In the 0x00BBGGRR layout this is blue 0x80, green 0x80 and red 0. The foreground is white by
  // now, so the background is this component's only user of the brush.
  child.SetBackColor(teal);
  ASSERT_NE(LookupColorBrush(teal), nullptr);
  EXPECT_EQ(child.SetBackColor(teal), 0);
  child.SetBackColor(0x80000014);
  EXPECT_EQ(LookupColorBrush(teal), nullptr);
}

TEST_F(GuiTest, FontSettersOnAComponentWithoutAFont) {
  GuiTestApplication application;
  TestForm form(&application);
  TestWindowless plain("plain", &form, 0, 0, 150, 150);
  // Without a font object the getters still answer with defaults: MS Sans Serif, 8 points, bold.
  EXPECT_EQ(plain.GetFontObject(), nullptr);
  EXPECT_STREQ(plain.GetFontName(), "MS Sans Serif");
  EXPECT_STREQ(plain.GetFontQualifier(), "*");
  EXPECT_EQ(plain.GetFontBold(), -1);
  EXPECT_FLOAT_EQ(plain.GetFontSize(), 8.0f);

  // The first setter creates the font object from those defaults and changes one attribute, so the
  // name and size stay as they were.
  EXPECT_EQ(plain.SetFontBold(0), 0);
  ASSERT_NE(plain.GetFontObject(), nullptr);
  EXPECT_EQ(plain.GetFontBold(), 0);
  EXPECT_STREQ(plain.GetFontName(), "MS Sans Serif");
  EXPECT_FLOAT_EQ(plain.GetFontSize(), 8.0f);

  TestWindowless italic("italic", &form, 0, 0, 150, 150);
  EXPECT_EQ(italic.SetFontItalic(-1), 0);
  EXPECT_EQ(italic.GetFontBold(), -1);
  EXPECT_EQ(italic.GetFontItalic(), -1);
  EXPECT_EQ(italic.GetFontUnderline(), 0);
}

TEST_F(GuiTest, FontSizeRefusesZeroNegativeAndNotANumber) {
  GuiTestApplication application;
  TestForm form(&application);
  TestWindowless child("child", &form, 0, 0, 150, 150);
  // NaN fails every ordered comparison, so a test for size <= 0 alone would let it through;
  // infinity passes such a test too.
  for (float size : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                     -std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(child.SetFontSize(size), -1) << size;
  }
  EXPECT_EQ(application.errors.size(), 5u);
  // A refused size must not create a font object as a side effect.
  EXPECT_EQ(child.GetFontObject(), nullptr);
  EXPECT_EQ(child.SetFontSize(12.0f), 0);
  EXPECT_FLOAT_EQ(child.GetFontSize(), 12.0f);
}

TEST_F(GuiTest, FontNameWithTheCurrentNameKeepsTheCount) {
  GuiTestApplication application;
  TestForm form(&application);
  TestWindowless child("child", &form, 0, 0, 150, 150);
  ASSERT_EQ(child.SetFontName("Arial"), 0);
  ZwFont* font = child.GetFontObject();
  ASSERT_NE(font, nullptr);
  ASSERT_NE(font->GetRecord(), nullptr);
  // Copied to a local before the second call, because reading it through the record afterwards
  // would compare the count with itself.
  const int32_t count = font->GetRecord()->count;
  EXPECT_EQ(child.SetFontName("Arial"), 0);
  EXPECT_EQ(child.GetFontObject(), font);
  EXPECT_EQ(font->GetRecord()->count, count);
  EXPECT_EQ(child.SetFontName(nullptr), -1);
  EXPECT_STREQ(child.GetFontName(), "Arial");
  // The qualifier setter answers success yet stores nothing: "*" is read back.
  EXPECT_EQ(child.SetFontQualifier("ignored"), 0);
  EXPECT_STREQ(child.GetFontQualifier(), "*");
}

TEST_F(GuiTest, UnsupportedSettersRefuseUnreported) {
  GuiTestApplication application;
  TestForm form(&application);
  TestWindowless child("child", &form, 0, 0, 150, 150);
  // The value stays 1 after the refusal. Unlike a bad colour, these refusals add nothing to the
  // error list, which is checked at the end.
  EXPECT_EQ(child.SetFixedCode(3), -1);
  EXPECT_EQ(child.GetFixedCode(), 1);
  EXPECT_EQ(child.SetAlign(1), -1);
  EXPECT_EQ(child.SetUnsupportedA(1), -1);
  EXPECT_EQ(child.SetUnsupportedB(1), -1);
  EXPECT_EQ(child.SetUnsupportedC(1), -1);
  EXPECT_EQ(child.SetUnsupportedD(1), -1);
  EXPECT_EQ(child.GetUnsupportedA(), 0);
  EXPECT_EQ(child.GetUnsupportedE(), -1);
  EXPECT_EQ(child.GetStoredLong(), -1);
  EXPECT_TRUE(application.errors.empty());
}

TEST_F(GuiTest, HidingAWindowedComponentTellsItsTopOwnerOnce) {
  GuiTestApplication application;
  TestForm form(&application);
  form.MakeWindow();
  TestControl control("control", &form);
  control.MakeWindow(form.GetNativeWindow());
  // Drops what creating the windows may have logged, so the log holds only the calls caused by
  // hiding.
  form.log.clear();
  EXPECT_EQ(control.GetVisible(), -1);
  EXPECT_EQ(control.SetVisible(0), 0);
  EXPECT_EQ(wm::IsWindowVisible(control.GetHwnd()), 0);
  EXPECT_EQ(control.GetVisible(), 0);
  EXPECT_EQ(form.log,
            (CallLog{"ComponentUnavailable control", "ChildLayoutChanged control 0"}));
  // Hiding a hidden control answers 0 but notifies nobody, so the log stays at two entries.
  EXPECT_EQ(control.SetVisible(0), 0);
  EXPECT_EQ(form.log.size(), 2u);

  // Disabling does the same for the window's enabled state.
  form.log.clear();
  // The control is still hidden here, yet disabling it notifies the form. Only the unavailability
  // is logged, with no layout change.
  EXPECT_EQ(control.SetEnabled(0), 0);
  EXPECT_EQ(wm::IsWindowEnabled(control.GetHwnd()), 0);
  EXPECT_EQ(control.GetEnabled(), 0);
  EXPECT_EQ(form.log, (CallLog{"ComponentUnavailable control"}));
}

TEST_F(GuiTest, CaptionGoesToTheWindow) {
  GuiTestApplication application;
  TestForm form(&application);
  form.MakeWindow();
  TestControl control("", &form);
  control.MakeWindow(form.GetNativeWindow());
  EXPECT_EQ(control.SetCaption(""), 0);
  // A null caption is accepted and reads back as an empty string, not as null.
  EXPECT_EQ(control.SetCaption(nullptr), 0);
  EXPECT_STREQ(control.GetCaption(), "");
  EXPECT_EQ(control.SetCaption("&Save"), 0);
  char text[16];
  wm::GetWindowTextA(control.GetHwnd(), text, sizeof text);
  EXPECT_STREQ(text, "&Save");
}

TEST_F(GuiTest, PictureMustBeARegisteredIcon) {
  GuiTestApplication application;
  TestForm form(&application);
  TestWindowless child("child", &form, 0, 0, 150, 150);
  // There is no picture object behind this address, so the setter has to refuse the pointer
  // without using it as one.
  int32_t notAPicture = 0;
  EXPECT_EQ(child.SetPicture(reinterpret_cast<ZwPicture*>(&notAPicture)), -1);
  const std::string path = testing::TempDir() + "gui_icon.ico";
  const std::vector<uint8_t> bytes = IconFile({{4, 16, 0x0000FF}});
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadFile opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  auto* icon = new ZwIcon;
  ASSERT_EQ(icon->LoadFile(path.c_str(), 0), 0);
  EXPECT_EQ(child.SetPicture(icon), 0);
  EXPECT_EQ(child.GetPicture(), icon);  // nobody held it: it is kept itself
  EXPECT_EQ(child.SetPicture(nullptr), 0);  // and released
  EXPECT_EQ(child.GetPicture(), nullptr);
  std::remove(path.c_str());
}

}  // namespace
