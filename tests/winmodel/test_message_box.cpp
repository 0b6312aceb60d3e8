/*
 * Shows message boxes through MessageBoxA and checks both sides of the call: what the presenter
 * was given and what came back. The scripted presenter records each box in Shown() and gives
 * answers lined up with Press or Fail beforehand, so the script has to be set up before the box is
 * shown. Three tests put their presenter in place through a PresenterScope, and the last one swaps
 * it by hand to see which one stands there by default.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/platform/captured_stream.h"
#include "winmodel/winmsgbox.h"
#include "winmodel/winpresenter_console.h"
#include "winmodel/winpresenter_script.h"

// The system message box: what its flags show, what the pressed button
// answers, and the presenters that show it.

namespace {

using wm::Modality;

// One row of the table: the flags passed in, then what the box must show. The entries of results
// pair with those of buttons by position, and defaultButton is an index counted from zero.
struct FlagsCase {
  wm::UINT flags;
  std::vector<std::string> buttons;
  std::vector<int32_t> results;
  int defaultButton;
  ConsoleDialogIcon icon;
  Modality modality;
};

class MessageBoxFlags : public testing::TestWithParam<FlagsCase> {};

TEST_P(MessageBoxFlags, ChooseTheButtonsIconDefaultAndModality) {
  const FlagsCase& c = GetParam();
  wm::ScriptedDialogPresenter script;
  wm::PresenterScope scope(&script);
  wm::MessageBoxA(nullptr, "Text", "Caption", c.flags);
  // Fatal on failure, because the next line takes element 0.
  ASSERT_EQ(script.Shown().size(), 1u);
  const wm::ShownBox& shown = script.Shown()[0];
  EXPECT_FALSE(shown.isDialog);
  EXPECT_EQ(shown.caption, "Caption");
  EXPECT_EQ(shown.text, "Text");
  std::vector<std::string> captions;
  std::vector<int32_t> results;
  for (const wm::ShownButton& button : shown.buttons) {
    captions.push_back(button.caption);
    results.push_back(button.id);
  }
  EXPECT_EQ(captions, c.buttons);
  EXPECT_EQ(results, c.results);
  EXPECT_EQ(shown.defaultButton, c.defaultButton);
  EXPECT_EQ(shown.icon, c.icon);
  EXPECT_EQ(shown.modality, c.modality);
}

using Icon = ConsoleDialogIcon;
// The low hex digit picks the buttons, the next the icon, the third the default button and the
// fourth the modality. So 0x2023 is Yes, No, Cancel with a question icon and task modality. The
// later rows cover values out of range: 0x303 asks for a fourth button where there are three and
// falls back to index 0, and 0x56 has neither a known button set nor a known icon, which leaves OK
// and no icon. With both modality bits, 0x3000 counts as system modal.
INSTANTIATE_TEST_SUITE_P(
    Flags, MessageBoxFlags,
    testing::Values(
        FlagsCase{0, {"OK"}, {1}, 0, Icon::None, Modality::Application},
        FlagsCase{0x2023, {"Yes", "No", "Cancel"}, {6, 7, 2}, 0, Icon::Question, Modality::Task},
        FlagsCase{0x5, {"Retry", "Cancel"}, {4, 2}, 0, Icon::None, Modality::Application},
        FlagsCase{0x12, {"Abort", "Retry", "Ignore"}, {3, 4, 5}, 0, Icon::Error,
                  Modality::Application},
        FlagsCase{0x131, {"OK", "Cancel"}, {1, 2}, 1, Icon::Warning, Modality::Application},
        FlagsCase{0x244, {"Yes", "No"}, {6, 7}, 0, Icon::Information, Modality::Application},
        FlagsCase{0x202, {"Abort", "Retry", "Ignore"}, {3, 4, 5}, 2, Icon::None,
                  Modality::Application},
        FlagsCase{0x303, {"Yes", "No", "Cancel"}, {6, 7, 2}, 0, Icon::None,
                  Modality::Application},
        FlagsCase{0x56, {"OK"}, {1}, 0, Icon::None, Modality::Application},
        FlagsCase{0x1007, {"OK"}, {1}, 0, Icon::None, Modality::System},
        FlagsCase{0x3000, {"OK"}, {1}, 0, Icon::None, Modality::System}));

TEST(MessageBoxAnswer, IsThePressedButtonsResultOrZeroWhenNotShown) {
  wm::ScriptedDialogPresenter script;
  wm::PresenterScope scope(&script);
  script.Press(wm::IDNO);
  EXPECT_EQ(wm::MessageBoxA(nullptr, "Text", nullptr, 0x23), wm::IDNO);
  script.Fail();
  EXPECT_EQ(wm::MessageBoxA(nullptr, "Text", nullptr, 0x23), 0);
  script.Press(wm::IDYES);  // a button the box does not have
  EXPECT_EQ(wm::MessageBoxA(nullptr, "Text", nullptr, 0), 0);
  // With the script done, the default button answers.
  EXPECT_EQ(wm::MessageBoxA(nullptr, nullptr, nullptr, 0x104), wm::IDNO);
  // The failed box and the one with the wrong answer are recorded too, so four calls leave four
  // entries.
  ASSERT_EQ(script.Shown().size(), 4u);
  EXPECT_EQ(script.Shown()[3].caption, "");
  EXPECT_EQ(script.Shown()[3].text, "");
}

// The console presenter writes the box as the console dialog does and,
// without a terminal, takes the default.
TEST(MessageBoxOnTheConsole, IsTheConsoleDialog) {
  // Reading the null device ends at once and it is no terminal, so no key can reach the dialog.
  FILE* none = fopen("/dev/null", "r");
  ASSERT_NE(none, nullptr);
  CapturedStream out;
  wm::ConsoleDialogPresenter console(none, out.Stream());
  wm::PresenterScope scope(&console);
  // The 0x100 makes the second button the default, hence the brackets around No. The escape byte
  // in the text comes out as the four visible characters \x1B.
  EXPECT_EQ(wm::MessageBoxA(nullptr, "Hi\x1b", "T", 0x123), wm::IDNO);
  EXPECT_EQ(out.Text(), "(?) T\nHi\\x1B\n Yes   [No]   Cancel \n");
  fclose(none);
}

TEST(MessageBoxPresenter, TheConsoleOnTheStandardStreamsIsTheDefault) {
  wm::ScriptedDialogPresenter script;
  // Setting a presenter returns the one it replaces, which is how the test gets hold of the
  // default.
  wm::DialogPresenter* standard = wm::SetDialogPresenter(&script);
  EXPECT_NE(dynamic_cast<wm::ConsoleDialogPresenter*>(standard), nullptr);
  EXPECT_EQ(&wm::CurrentDialogPresenter(), &script);
  // Null brings the standard presenter back, so later tests do not keep a pointer to the local
  // script.
  EXPECT_EQ(wm::SetDialogPresenter(nullptr), &script);
  EXPECT_EQ(&wm::CurrentDialogPresenter(), standard);
}

}  // namespace
