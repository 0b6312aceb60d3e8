/*
 * Runs one dialog template through the modal and modeless entry points while a scripted presenter
 * plays the user. TestDialogProc has a fixed signature, so it reaches the fixture's DialogRun
 * through the global g_run, logs there what it receives, and takes its switches from the same
 * record. Tests set those switches and queue answers on script_ first, then create the dialog,
 * then compare the log with the boxes the script recorded. A modal run hands back the value given
 * to EndDialog, while a modeless one delivers its command once messages are pumped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/engine_locale.h"
#include "tests/winmodel/model_fixture.h"
#include "winmodel/windialog.h"
#include "winmodel/windialog_template.h"
#include "winmodel/winfont.h"
#include "winmodel/wingdiobject.h"
#include "winmodel/winhandle.h"
#include "winmodel/winpresenter_script.h"

// Dialogs made from a template: the dialog procedure fills them in, the
// presenter answers for the user, and the procedure ends them.

namespace {

// What the test's dialog procedure saw and does.
struct DialogRun {
  std::vector<wm::UINT> messages;  // every message it was given
  std::vector<int32_t> commands;   // the ids of WM_COMMAND
  std::string text;                // the edit line's text, read on OK
  bool hideHelp = true;
  bool endAtOnce = false;          // ends the dialog in WM_INITDIALOG
  wm::HFONT font = nullptr;
};

// Points at the running fixture's run_ between SetUp and TearDown and is null otherwise. The
// procedure uses it without a check, so a dialog may get messages only within that span.
DialogRun* g_run = nullptr;

// Logs the message before looking at it, so teardown messages such as WM_DESTROY are recorded too.
// Returning 0 leaves a message to the default handling.
wm::LONG_PTR TestDialogProc(wm::HWND dialog, wm::UINT message, wm::WPARAM wParam,
                            wm::LPARAM lParam) {
  g_run->messages.push_back(message);
  if (message == wm::WM_INITDIALOG) {
    // 77 is the init parameter the tests pass as the last argument on creation.
    EXPECT_EQ(lParam, 77);
    // Leaves before a text is set, so the controls still hold what the template gave them.
    if (g_run->endAtOnce) return wm::EndDialog(dialog, 9);
    wm::SetWindowTextA(dialog, "Caption");
    wm::SetDlgItemTextA(dialog, wm::InputDialogPromptId, "Name?");
    wm::SetDlgItemTextA(dialog, wm::InputDialogEditId, "Bob");
    wm::SetDlgItemTextA(dialog, wm::IDCANCEL, "Abbrechen");
    // A hidden button is left out of the presented box: two buttons are listed with Help hidden,
    // three with it visible.
    if (g_run->hideHelp) wm::ShowWindow(wm::GetDlgItem(dialog, wm::InputDialogHelpId), wm::SW_HIDE);
    if (g_run->font) {
      wm::SendMessageA(wm::GetDlgItem(dialog, wm::InputDialogPromptId), wm::WM_SETFONT,
                       reinterpret_cast<wm::WPARAM>(g_run->font), 0);
    }
    // The flags make the call a pure move: SWP_NOSIZE ignores the 0, 0 size and SWP_NOZORDER
    // ignores HWND_TOP.
    wm::SetWindowPos(dialog, wm::HWND_TOP, 40, 50, 0, 0, wm::SWP_NOSIZE | wm::SWP_NOZORDER);
    return 1;
  }
  if (message != wm::WM_COMMAND) return 0;
  // The whole wParam serves as the id because a button click carries notification code 0 in the
  // high word.
  g_run->commands.push_back(static_cast<int32_t>(wParam));
  EXPECT_EQ(reinterpret_cast<wm::HWND>(lParam), wm::GetDlgItem(dialog, static_cast<int32_t>(wParam)));
  // Read only on OK, and before EndDialog. A cancelled run therefore leaves text empty even if the
  // user typed something.
  if (wParam == wm::IDOK) {
    char buffer[255];
    wm::GetDlgItemTextA(dialog, wm::InputDialogEditId, buffer, sizeof buffer);
    g_run->text = buffer;
  }
  // The button's id becomes the dialog's result. Help matches neither id, so the dialog stays
  // open.
  if (wParam == wm::IDOK || wParam == wm::IDCANCEL) {
    wm::EndDialog(dialog, static_cast<intptr_t>(wParam));
  }
  return 1;
}

class DialogTest : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    g_run = &run_;
  }
  void TearDown() override {
    // Cleared before the base teardown, so a test with a modeless dialog destroys it in its own
    // body, while the procedure still has a record to write to.
    g_run = nullptr;
    ModelTest::TearDown();
  }
  intptr_t RunModal() {
    return wm::DialogBoxParamA(nullptr, wm::MakeIntResource(wm::InputDialogTemplateId), nullptr,
                               TestDialogProc, 77);
  }

  DialogRun run_;
  wm::ScriptedDialogPresenter script_;
  // Declared after script_, so it is destroyed first and never holds the address of a dead
  // presenter.
  wm::PresenterScope scope_{&script_};
};

TEST_F(DialogTest, TheInputTemplateIsShownAsTheProcedureFilledItIn) {
  wm::LOGFONTA logFont{};
  logFont.lfHeight = 12;
  run_.font = wm::CreateFontIndirectA(&logFont);
  script_.TypeAndPress("typed", wm::IDOK);
  EXPECT_EQ(RunModal(), wm::IDOK);
  EXPECT_EQ(run_.text, "typed");
  EXPECT_EQ(run_.commands, std::vector<int32_t>{wm::IDOK});
  ASSERT_EQ(script_.Shown().size(), 1u);
  const wm::ShownBox& shown = script_.Shown()[0];
  EXPECT_TRUE(shown.isDialog);
  EXPECT_EQ(shown.caption, "Caption");
  EXPECT_EQ(shown.text, "Name?");
  EXPECT_TRUE(shown.hasInput);
  // The box was recorded before the answer was applied, so it shows the procedure's text and not
  // "typed".
  EXPECT_EQ(shown.input, "Bob");
  // 254 characters and a NUL exactly fill the procedure's 255 byte buffer.
  EXPECT_EQ(shown.inputLimit, 254u);
  ASSERT_EQ(shown.buttons.size(), 2u);
  EXPECT_EQ(shown.buttons[0].caption, "OK");
  EXPECT_EQ(shown.buttons[0].id, wm::IDOK);
  EXPECT_EQ(shown.buttons[1].caption, "Abbrechen");
  EXPECT_EQ(shown.buttons[1].id, wm::IDCANCEL);
  // An index into buttons, not an id: OK is first in the list, while its id is 1.
  EXPECT_EQ(shown.defaultButton, 0);
  EXPECT_EQ(shown.modality, wm::Modality::Application);
  EXPECT_EQ(shown.position.x, 40);
  EXPECT_EQ(shown.position.y, 50);
  EXPECT_EQ(shown.font, run_.font);
  // The dialog and its controls are gone; WM_INITDIALOG came first.
  EXPECT_EQ(wm::LiveHandleCount(wm::HandleKind::Window), 0);
  ASSERT_FALSE(run_.messages.empty());
  EXPECT_EQ(std::count(run_.messages.begin(), run_.messages.end(), wm::WM_INITDIALOG), 1);
  EXPECT_EQ(run_.messages.back(), wm::WM_NCDESTROY);
  wm::DeleteObject(run_.font);
}

TEST_F(DialogTest, TheTemplatesControlsAndSize) {
  run_.endAtOnce = true;
  // Ending the dialog during WM_INITDIALOG does not destroy it: the handle comes back valid and
  // its controls can be read until DestroyWindow.
  wm::HWND dialog = wm::CreateDialogParamA(nullptr, wm::MakeIntResource(101), nullptr,
                                           TestDialogProc, 77);
  ASSERT_NE(dialog, nullptr);
  wm::RECT rect{};
  wm::GetWindowRect(dialog, &rect);
  EXPECT_EQ(rect.right - rect.left, 300);
  EXPECT_EQ(rect.bottom - rect.top, 200);
  // Runs parallel to ids. The buffer below is uninitialised, so an empty text passes only if the
  // call writes the NUL.
  const char* texts[] = {"", "", "OK", "Cancel", "Help"};
  const int32_t ids[] = {1002, 1001, 1, 2, 1000};
  for (size_t i = 0; i < 5; ++i) {
    char text[16];
    EXPECT_NE(wm::GetDlgItem(dialog, ids[i]), nullptr) << ids[i];
    wm::GetDlgItemTextA(dialog, ids[i], text, sizeof text);
    EXPECT_STREQ(text, texts[i]);
  }
  EXPECT_TRUE(script_.Shown().empty());  // ended before it was shown
  wm::DestroyWindow(dialog);
}

// A button that does not end the dialog leaves it open for the next answer.
TEST_F(DialogTest, AButtonThatDoesNotEndItAsksAgain) {
  run_.hideHelp = false;
  // One answer is used per showing: Help leaves the dialog open, it is shown a second time, and
  // Cancel then ends it.
  script_.Press(wm::InputDialogHelpId);
  script_.TypeAndPress("typed", wm::IDCANCEL);
  EXPECT_EQ(RunModal(), wm::IDCANCEL);
  EXPECT_EQ(run_.commands, (std::vector<int32_t>{wm::InputDialogHelpId, wm::IDCANCEL}));
  EXPECT_EQ(run_.text, "");
  ASSERT_EQ(script_.Shown().size(), 2u);
  EXPECT_EQ(script_.Shown()[0].buttons.size(), 3u);
}

TEST_F(DialogTest, ADialogThatCannotBeShownIsDestroyedAndAnswersMinusOne) {
  script_.Fail();
  EXPECT_EQ(RunModal(), -1);
  EXPECT_TRUE(run_.commands.empty());
  // The window had already been created when showing it failed, so it must be torn down, and
  // exactly once.
  EXPECT_EQ(std::count(run_.messages.begin(), run_.messages.end(), wm::WM_DESTROY), 1);
  EXPECT_EQ(wm::LiveHandleCount(wm::HandleKind::Window), 0);

  // The modeless call reports the same failure as a null handle, since it has no result to return.
  script_.Fail();
  EXPECT_EQ(wm::CreateDialogParamA(nullptr, wm::MakeIntResource(101), nullptr, TestDialogProc, 77),
            nullptr);
  EXPECT_EQ(wm::LiveHandleCount(wm::HandleKind::Window), 0);
}

TEST_F(DialogTest, AnUnknownTemplateOrNoProcedureAnswersMinusOne) {
  EXPECT_EQ(wm::DialogBoxParamA(nullptr, wm::MakeIntResource(102), nullptr, TestDialogProc, 77),
            -1);
  EXPECT_EQ(wm::DialogBoxParamA(nullptr, wm::MakeIntResource(101), nullptr, nullptr, 77), -1);
  // Both calls fail before a window exists, so the procedure never hears of them.
  EXPECT_TRUE(run_.messages.empty());
  EXPECT_TRUE(script_.Shown().empty());
}

// A modeless dialog gets its answer through the queue.
TEST_F(DialogTest, AModelessDialogsAnswerIsPosted) {
  script_.TypeAndPress("later", wm::IDOK);
  wm::HWND dialog = wm::CreateDialogParamA(nullptr, wm::MakeIntResource(101), nullptr,
                                           TestDialogProc, 77);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(script_.Shown().size(), 1u);
  EXPECT_EQ(script_.Shown()[0].modality, wm::Modality::Modeless);
  // The box was presented during creation, but its answer is still waiting in the queue.
  EXPECT_TRUE(run_.commands.empty());
  EXPECT_TRUE(wm::IsWindowVisible(dialog));
  wm::PumpMessages(10);
  EXPECT_EQ(run_.commands, std::vector<int32_t>{wm::IDOK});
  EXPECT_EQ(run_.text, "later");
  EXPECT_FALSE(wm::IsWindowVisible(dialog));  // ended, and so hidden
  wm::DestroyWindow(dialog);
}

TEST_F(DialogTest, EndDialogAndTheItemTextsNeedADialog) {
  char text[8] = "old";
  EXPECT_EQ(wm::EndDialog(nullptr, 1), 0);
  // The buffer starts as "old", so the empty string below shows that even the failing call
  // terminates it.
  EXPECT_EQ(wm::GetDlgItemTextA(nullptr, 1001, text, sizeof text), 0u);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(wm::SetDlgItemTextA(nullptr, 1001, "x"), 0);
}

// The edit line's text is read into the buffer by whole characters.
TEST_F(DialogTest, TheItemTextIsCutOnAWholeCharacter) {
  RestoreEngineLocale restore;
  // Where a character ends depends on the locale; only in a UTF-8 one do the three bytes E2 82 AC
  // count as one.
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  std::string threeByte;
  for (int i = 0; i < 300; ++i) threeByte += "\xE2\x82\xAC";
  // One byte of size goes to the NUL. Size 5 leaves 4, which would split the character after "ab",
  // so only "ab" is read; size 6 leaves 5 and all fits. Size 255 leaves 254: 254 single bytes, or
  // 84 characters of three bytes, which is 252.
  struct Cut {
    std::string text;
    int32_t size;
    std::string read;
  } cuts[] = {{"ab\xE2\x82\xAC", 5, "ab"},
              {"ab\xE2\x82\xAC", 6, "ab\xE2\x82\xAC"},
              {std::string(300, 'x'), 255, std::string(254, 'x')},
              {threeByte, 255, threeByte.substr(0, 252)}};
  // Ended at once, the dialog needs no scripted answer, yet its edit line can still be set and
  // read.
  run_.endAtOnce = true;
  wm::HWND dialog = wm::CreateDialogParamA(nullptr, wm::MakeIntResource(101), nullptr,
                                           TestDialogProc, 77);
  ASSERT_NE(dialog, nullptr);
  for (const Cut& cut : cuts) {
    std::vector<char> buffer(static_cast<size_t>(cut.size));
    wm::SetDlgItemTextA(dialog, wm::InputDialogEditId, cut.text.c_str());
    // The returned length leaves out the NUL.
    EXPECT_EQ(wm::GetDlgItemTextA(dialog, wm::InputDialogEditId, buffer.data(), cut.size),
              cut.read.size());
    EXPECT_EQ(std::string(buffer.data()), cut.read);
  }
  wm::DestroyWindow(dialog);
}

}  // namespace
