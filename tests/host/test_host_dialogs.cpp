/*
 * Checks message and input boxes by calling the real dialog functions with a test presenter in
 * force, then comparing the returned answer and what was shown. The console presenter writes to a
 * captured stream and reads either /dev/null, where defaults answer, or a pseudo-terminal holding
 * typed text. The scripted presenter takes a press or failure set up before the call and records
 * each box for inspection. In both cases the presenter scope must be alive while the box is shown.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/zucatalog.h"
#include "host/hostbuiltins.h"
#include "tests/platform/captured_stream.h"
#include "tests/platform/engine_locale.h"
#include "values/bistringvalue.h"
#include "window/zwshowdialogs.h"
#include "winmodel/winpresenter_console.h"
#include "winmodel/winpresenter_script.h"
#include "winmodel/winsystem.h"

// MsgBox and InputBox of the console host: what the type shows and what
// each pressed button returns, on the console and through a script.

namespace {

// The console presenter on the test's streams.
int16_t ShowMessageBoxOn(const char* text, int16_t type, const char* title, FILE* in, FILE* out) {
  // The scope is declared after the presenter it points to, so it ends first and does not outlast
  // it.
  wm::ConsoleDialogPresenter console(in, out);
  wm::PresenterScope scope(&console);
  return ZwShowMessageBox(nullptr, text, type, title);
}

const char* ShowInputBoxOn(const char* prompt, const char* title, const char* defaultText,
                           FILE* in, FILE* out) {
  // Callers read the returned text after this presenter is gone, so the answer must not live
  // inside it.
  wm::ConsoleDialogPresenter console(in, out);
  wm::PresenterScope scope(&console);
  return ZwShowInputBox(nullptr, prompt, title, defaultText, -1, -1);
}

// A pseudo-terminal on which the test types the user's answer.
class Terminal {
public:
  explicit Terminal(const std::string& typed) {
    // The master side must be granted and unlocked before the other side can be opened by name.
    // O_NOCTTY keeps either side from becoming the test's controlling terminal.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    input_ = fdopen(open(ptsname(master_), O_RDONLY | O_NOCTTY), "r");
    EXPECT_NE(input_, nullptr);
    // The answer is typed ahead: the terminal keeps it until the dialog reads, so no second thread
    // is needed.
    EXPECT_EQ(write(master_, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  }
  ~Terminal() {
    // fclose also closes the descriptor that fdopen took over, so only the master is left to
    // close.
    fclose(input_);
    close(master_);
  }
  FILE* Input() const { return input_; }

private:
  int master_;
  FILE* input_;
};

// One message box type with its expected text, in which brackets mark the default button, and the
// result that button gives.
struct BoxCase {
  int16_t type;
  const char* shown;  // what the box writes without a terminal
  int16_t result;     // its default button's result
};

class MessageBoxLayout : public testing::TestWithParam<BoxCase> {};

// Without a terminal the default button answers.
TEST_P(MessageBoxLayout, ShowsTheTypesButtonsIconAndDefault) {
  FILE* none = fopen("/dev/null", "r");
  ASSERT_NE(none, nullptr);
  CapturedStream out;
  EXPECT_EQ(ShowMessageBoxOn("Text", GetParam().type, "Title", none, out.Stream()),
            GetParam().result);
  EXPECT_EQ(out.Text(), GetParam().shown);
  fclose(none);
}

// The type is a sum of parts: the lowest hex digit picks the buttons, the next the icon, the third
// the default button. 0x104 is Yes and No (4) with the second as default (0x100), so No answers
// with 7. A default past the last button falls back to the first, as 0x201 and 0x301 show with two
// buttons, and the unknown button sets 6 and 7 give a lone OK.
INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxLayout,
    testing::Values(BoxCase{0, "Title\nText\n[OK]\n", 1},
                    BoxCase{1, "Title\nText\n[OK]   Cancel \n", 1},
                    BoxCase{0x12, "(x) Title\nText\n[Abort]   Retry    Ignore \n", 3},
                    BoxCase{0x23, "(?) Title\nText\n[Yes]   No    Cancel \n", 6},
                    BoxCase{0x34, "(!) Title\nText\n[Yes]   No \n", 6},
                    BoxCase{0x45, "(i) Title\nText\n[Retry]   Cancel \n", 4},
                    BoxCase{0x56, "Title\nText\n[OK]\n", 1},
                    BoxCase{0x104, "Title\nText\n Yes   [No]\n", 7},
                    BoxCase{0x202, "Title\nText\n Abort    Retry   [Ignore]\n", 5},
                    BoxCase{0x301, "Title\nText\n[OK]   Cancel \n", 1},
                    BoxCase{0x201, "Title\nText\n[OK]   Cancel \n", 1},
                    BoxCase{0x3007, "Title\nText\n[OK]\n", 1}));

TEST(MessageBox, ANullTextShowsTheTitleAndANullTitleAnEmptyCaption) {
  FILE* none = fopen("/dev/null", "r");
  ASSERT_NE(none, nullptr);
  CapturedStream noText, noTitle;
  // A null text is replaced by the title, which therefore appears twice; a null title leaves its
  // line empty.
  ShowMessageBoxOn(nullptr, 0, "Title", none, noText.Stream());
  ShowMessageBoxOn("Text", 0, nullptr, none, noTitle.Stream());
  EXPECT_EQ(noText.Text(), "Title\nTitle\n[OK]\n");
  EXPECT_EQ(noTitle.Text(), "\nText\n[OK]\n");
  fclose(none);
}

// A line typed at the terminal and the result it must give for a box of that type.
struct Pressed {
  int16_t type;
  const char* typed;
  int16_t result;
};

class MessageBoxAnswer : public testing::TestWithParam<Pressed> {};

TEST_P(MessageBoxAnswer, EachButtonReturnsItsResult) {
  Terminal terminal(GetParam().typed);
  CapturedStream out;
  EXPECT_EQ(ShowMessageBoxOn("Text", GetParam().type, "", terminal.Input(), out.Stream()),
            GetParam().result);
}

// A button can be typed by its caption or by its position: "2" on type 0x23 (Yes, No, Cancel) is
// No, hence 7. An empty line takes the default button.
INSTANTIATE_TEST_SUITE_P(
    Buttons, MessageBoxAnswer,
    testing::Values(Pressed{4, "yes\n", 6}, Pressed{4, "no\n", 7}, Pressed{0x23, "cancel\n", 2},
                    Pressed{0x23, "2\n", 7}, Pressed{5, "retry\n", 4}, Pressed{5, "cancel\n", 2},
                    Pressed{2, "abort\n", 3}, Pressed{2, "retry\n", 4}, Pressed{2, "ignore\n", 5},
                    Pressed{1, "cancel\n", 2}, Pressed{1, "\n", 1}));

TEST(InputBox, WithoutATerminalTheDefaultTextIsTheAnswer) {
  FILE* none = fopen("/dev/null", "r");
  ASSERT_NE(none, nullptr);
  CapturedStream out;
  EXPECT_STREQ(ShowInputBoxOn("Name?", nullptr, "Bob", none, out.Stream()), "Bob");
  EXPECT_EQ(out.Text(), "\nName?\n> Bob\n[OK]   Cancel \n");
  // A null default text gives an empty answer, not a null pointer. This box writes to the same
  // stream, so the text was compared before it.
  EXPECT_STREQ(ShowInputBoxOn("Name?", "", nullptr, none, out.Stream()), "");
  fclose(none);
}

// A catalog file of the user's names the input box's buttons (ids 4 and 5),
// and the console shows those captions.
TEST(InputBox, TheConsoleShowsTheCatalogsButtonCaptions) {
  // mkdtemp writes the name into its argument, so this is an array and not a pointer to a literal.
  char pattern[] = "/tmp/input-catalog-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path directory(pattern);
  // The stream is a temporary that closes at the end of the statement, so the catalog is complete
  // on disk before a dialog looks for it.
  std::ofstream(directory / ZuCatalogFileName) << "4\tJa\n5\tNein\n";
  ZuSetCatalogDirectory(directory.c_str());
  FILE* none = fopen("/dev/null", "r");
  ASSERT_NE(none, nullptr);
  CapturedStream out;
  EXPECT_STREQ(ShowInputBoxOn("Name?", "Ask", "Bob", none, out.Stream()), "Bob");
  EXPECT_EQ(out.Text(), "Ask\nName?\n> Bob\n[Ja]   Nein \n");
  fclose(none);
  // The catalog directory setting outlives this test, so it is pointed elsewhere before the
  // temporary directory is removed.
  ZuSetCatalogDirectory("");
  std::filesystem::remove_all(directory);
}

// Typing replaces the default, the end of input cancels, and the answer
// keeps at most 254 bytes, on a whole character.
TEST(InputBox, TheTerminalsAnswerIsTakenAndCut) {
  // Cutting on whole characters depends on the locale, so a UTF-8 one is selected here and the
  // test is skipped where there is none; the guard puts the earlier locale back on leaving.
  RestoreEngineLocale restore;
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  {
    Terminal terminal("abc\n");
    CapturedStream out;
    EXPECT_STREQ(ShowInputBoxOn("Name?", "Ask", "Bob", terminal.Input(), out.Stream()), "abc");
  }
  {
    // Byte 4 is Ctrl-D, which on an empty line makes the terminal report the end of input. That
    // counts as Cancel, so the answer is empty and not "Bob".
    Terminal terminal("\x04");
    CapturedStream out;
    EXPECT_STREQ(ShowInputBoxOn("Name?", "Ask", "Bob", terminal.Input(), out.Stream()), "");
  }
  {
    Terminal terminal(std::string(300, 'x') + "\n");
    CapturedStream out;
    EXPECT_EQ(std::string(ShowInputBoxOn("Name?", "Ask", "", terminal.Input(), out.Stream())),
              std::string(254, 'x'));
  }
  {
    // Each euro sign takes 3 bytes in UTF-8: 84 of them make 252 bytes, and the 2 bytes left of
    // 254 cannot hold another.
    std::string euros;
    for (int i = 0; i < 300; ++i) euros += "\xE2\x82\xAC";
    Terminal terminal(euros + "\n");
    CapturedStream out;
    EXPECT_EQ(std::string(ShowInputBoxOn("Name?", "Ask", "", terminal.Input(), out.Stream())),
              euros.substr(0, 252));
  }
}

// Through a script: the box's answer is the pressed button's result, and
// a box that cannot be shown answers 2.
struct ScriptedPress {
  int16_t type;
  int32_t pressed;  // 0: the box cannot be shown
  int16_t result;
};

class MessageBoxScript : public testing::TestWithParam<ScriptedPress> {};

TEST_P(MessageBoxScript, AnswersThePressedButton) {
  wm::ScriptedDialogPresenter script;
  wm::PresenterScope scope(&script);
  if (GetParam().pressed == 0) {
    script.Fail();
  } else {
    script.Press(GetParam().pressed);
  }
  // The beep count runs on across tests, so only its growth is checked: one beep per box, even for
  // a box that cannot be shown.
  int32_t beeps = wm::BeepCount();
  EXPECT_EQ(ZwShowMessageBox(nullptr, "Text", GetParam().type, "Title"), GetParam().result);
  EXPECT_EQ(wm::BeepCount(), beeps + 1);
}

// The last two rows are boxes that cannot be shown: both answer 2, although type 0 has no Cancel
// button that could give it.
INSTANTIATE_TEST_SUITE_P(
    Answers, MessageBoxScript,
    testing::Values(ScriptedPress{0x23, wm::IDCANCEL, 2}, ScriptedPress{0x23, wm::IDNO, 7},
                    ScriptedPress{0x5, wm::IDRETRY, 4}, ScriptedPress{0x2, wm::IDRETRY, 4},
                    ScriptedPress{0x2, wm::IDIGNORE, 5}, ScriptedPress{0, wm::IDOK, 1},
                    ScriptedPress{0x23, 0, 2}, ScriptedPress{0, 0, 2}));

// The type's modal bits: task modal unless 0x1000 makes the box system modal.
TEST(MessageBoxScript, TheTypeChoosesTheModality) {
  wm::ScriptedDialogPresenter script;
  wm::PresenterScope scope(&script);
  // The boxes are recorded in this order, which the indexes below rely on. 0x3000 contains the
  // 0x1000 bit, so it is system modal as well.
  for (int16_t type : {0, 0x2000, 0x1000, 0x3000}) ZwShowMessageBox(nullptr, "Text", type, nullptr);
  ASSERT_EQ(script.Shown().size(), 4u);
  EXPECT_EQ(script.Shown()[0].modality, wm::Modality::Task);
  EXPECT_EQ(script.Shown()[1].modality, wm::Modality::Task);
  EXPECT_EQ(script.Shown()[2].modality, wm::Modality::System);
  EXPECT_EQ(script.Shown()[3].modality, wm::Modality::System);
  EXPECT_EQ(script.Shown()[0].caption, "");
}

class InputBoxScript : public testing::Test {
protected:
  // Needs at least one box shown, since back() on an empty list is undefined.
  const wm::ShownBox& LastShown() const { return script_.Shown().back(); }
  // Members are built in order and destroyed in reverse, so script_ must stay ahead of scope_,
  // which holds its address.
  wm::ScriptedDialogPresenter script_;
  wm::PresenterScope scope_{&script_};
};

TEST_F(InputBoxScript, ShowsThePromptTitleDefaultAndTwoButtons) {
  // Nothing is scripted for this box, so the presenter answers with the default button, OK, and
  // the default text comes back.
  EXPECT_STREQ(ZwShowInputBox(nullptr, "Name?", "Ask", "Bob", -1, -1), "Bob");
  ASSERT_EQ(script_.Shown().size(), 1u);
  const wm::ShownBox& shown = LastShown();
  EXPECT_TRUE(shown.isDialog);
  EXPECT_EQ(shown.caption, "Ask");
  EXPECT_EQ(shown.text, "Name?");
  EXPECT_EQ(shown.input, "Bob");
  ASSERT_EQ(shown.buttons.size(), 2u);  // Help stays hidden
  EXPECT_EQ(shown.buttons[0].caption, "OK");
  EXPECT_EQ(shown.buttons[1].caption, "Cancel");
  EXPECT_EQ(shown.defaultButton, 0);
  EXPECT_EQ(shown.modality, wm::Modality::Application);
}

// OK on an empty edit line, Cancel after typing, a dialog that cannot be
// created, and long answers cut to 254 bytes.
TEST_F(InputBoxScript, TheAnswerIsTheEditLineOnOkOnly) {
  // Each scripted answer serves the next box. An emptied line, a cancel and a failed dialog all
  // return the empty text, so a caller cannot tell them apart.
  script_.TypeAndPress("", wm::IDOK);
  EXPECT_STREQ(ZwShowInputBox(nullptr, "Name?", "Ask", "Bob", -1, -1), "");
  script_.TypeAndPress("typed", wm::IDCANCEL);
  EXPECT_STREQ(ZwShowInputBox(nullptr, "Name?", "Ask", "Bob", -1, -1), "");
  script_.Fail();
  EXPECT_STREQ(ZwShowInputBox(nullptr, "Name?", "Ask", "Bob", -1, -1), "");
  script_.TypeAndPress(std::string(300, 'x'), wm::IDOK);
  EXPECT_EQ(std::string(ZwShowInputBox(nullptr, nullptr, nullptr, nullptr, -1, -1)),
            std::string(254, 'x'));
}

TEST_F(InputBoxScript, AUtf8AnswerIsCutOnAWholeCharacter) {
  RestoreEngineLocale restore;
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  std::string euros;
  for (int i = 0; i < 300; ++i) euros += "\xE2\x82\xAC";
  script_.TypeAndPress(euros, wm::IDOK);
  EXPECT_EQ(std::string(ZwShowInputBox(nullptr, "Name?", "Ask", "", -1, -1)), euros.substr(0, 252));
}

// Positions in twips at 96 dpi on 1024 x 768: a negative one, or (0, 0),
// centres the 300 x 200 dialog; InputBox$ clamps what does not fit 16 bits.
struct Placement {
  // The position asked for in twips, and the dialog's expected top left corner in pixels.
  int32_t x, y;
  wm::POINT corner;
};

class InputBoxPlacement : public InputBoxScript,
                          public testing::WithParamInterface<Placement> {};

TEST_P(InputBoxPlacement, PlacesOrCentresTheDialog) {
  // The call goes through the BASIC built-in and not ZwShowInputBox, because the clamping to 16
  // bits is part of what is checked.
  BiString answer = ZbiBuiltIn_DialogInputBox(TemporaryStringOf("Name?"), TemporaryStringOf("Ask"),
                                              TemporaryStringOf(""), GetParam().x, GetParam().y);
  FreeTemporaryString(answer.text, answer.length);
  ASSERT_EQ(script_.Shown().size(), 1u);
  EXPECT_EQ(LastShown().position.x, GetParam().corner.x);
  EXPECT_EQ(LastShown().position.y, GetParam().corner.y);
}

// At 96 dpi a pixel is 1440 / 96 = 15 twips, so 1500 gives 100. Centring gives (1024 - 300) / 2 =
// 362 and (768 - 200) / 2 = 284. 40000 is clamped to 32767, and 32767 / 15 is 2184 in whole
// pixels. One negative coordinate centres both directions, but a single zero does not: {0, 1500}
// stays at {0, 100}.
INSTANTIATE_TEST_SUITE_P(
    Positions, InputBoxPlacement,
    testing::Values(Placement{-1, -1, {362, 284}}, Placement{-1, 1500, {362, 284}},
                    Placement{0, 0, {362, 284}}, Placement{0, 1500, {0, 100}},
                    Placement{1500, 3000, {100, 200}}, Placement{40000, 0, {2184, 0}},
                    Placement{0, 70000, {0, 2184}}, Placement{-40000, 1500, {362, 284}}));

}  // namespace
