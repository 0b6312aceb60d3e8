#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/window/dialog_fixture.h"
#include "window/zwcomponentlist.h"
#include "window/zwfont.h"
#include "window/zwgdifont.h"
#include "window/zwnativedialog.h"
#include "window/zwshowdialogs.h"
#include "window/zwsimpledialogs.h"
#include "winmodel/windialog.h"
#include "winmodel/windialog_template.h"
#include "winmodel/winhandle.h"
#include "winmodel/winmessage.h"
#include "winmodel/winmsgbox.h"
#include "winmodel/winwindow.h"

// The input dialog on its native dialog: how the dialog procedure fills it
// in, places it and hears its buttons, and that nothing of it is left
// behind when its window goes.

namespace {

class NativeDialogTest : public DialogTest {
protected:
  // Nothing of a dialog is left: no wrapper, no window, no map entry.
  static void ExpectNothingLeft() {
    EXPECT_EQ(NativeWindowCount(), 0);
    EXPECT_EQ(ComponentWindowCount(), 0);
    EXPECT_EQ(PendingNativeWindow(), nullptr);
    EXPECT_EQ(ActiveModelessDialog(), nullptr);
    EXPECT_EQ(wm::LiveHandleCount(wm::HandleKind::Window), 0);
  }
  // The dialog window of a modeless box on screen.
  static wm::HWND WindowOf(const ZwSelectionBox& box) {
    return box.NativeDialog() ? box.NativeDialog()->Handle() : nullptr;
  }
};

// Left and top still default centre the dialog; a position in twips
// places it at the pixels it comes to.
TEST_F(NativeDialogTest, TheDialogIsCentredOrPlaced) {
  const struct {
    wm::ScreenConfig screen;
    bool placed;
    int16_t x, y;  // twips
    wm::POINT corner;
  } cases[] = {
      {{}, false, 0, 0, {362, 284}},
      {{}, true, 0, 0, {362, 284}},
      {{}, true, 0, 1500, {0, 100}},
      {{}, true, 1500, 3000, {100, 200}},
      {{800, 600, 96, 96, 32}, false, 0, 0, {250, 200}},
      {{1024, 768, 120, 120, 32}, true, 1500, 0, {125, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height << " at "
                                    << c.x << ", " << c.y);
    UseScreen(c.screen);
    ZwSimpleSelectionBox box("Name?", nullptr, "Ask");
    if (c.placed) box.SetPosition(c.x, c.y);
    box.GetInput();
    ASSERT_FALSE(script_.Shown().empty());
    EXPECT_EQ(script_.Shown().back().position.x, c.corner.x);
    EXPECT_EQ(script_.Shown().back().position.y, c.corner.y);
  }
}

TEST_F(NativeDialogTest, TheDialogShowsTheBoxsCaptionTextsButtonsAndFont) {
  GlobalApplication global;
  ZwFont* font = FindOrCreateFont("*", "Arial", 10.0f, 0, 0, 0, 0);
  ASSERT_NE(font, nullptr);
  global.application.SetDefaultFont(ZwSelectionBox::ClassDescriptor(), font);
  ZwSelectionBox box("Ask", nullptr, 0, 3, 7);
  box.SetPrompt("Name?");
  box.SetDefaultText("Bob");
  box.SetButton1Caption("Go");
  ASSERT_NE(box.GetGdiFont(), nullptr);
  script_.Press(wm::IDCANCEL);
  EXPECT_EQ(box.RunModal(), 2);
  ASSERT_EQ(script_.Shown().size(), 1u);
  const wm::ShownBox& shown = script_.Shown()[0];
  EXPECT_TRUE(shown.isDialog);
  EXPECT_EQ(shown.caption, "Ask");
  EXPECT_EQ(shown.text, "Name?");
  EXPECT_EQ(shown.input, "Bob");
  EXPECT_EQ(shown.modality, wm::Modality::Application);
  EXPECT_EQ(shown.font, box.GetGdiFont()->Handle());
  std::vector<std::string> captions;
  for (const wm::ShownButton& button : shown.buttons) captions.push_back(button.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"Go", "Cancel", "Help"}));

  // Without button 3, the Help control is hidden.
  ZwSimpleSelectionBox simple("Name?", nullptr, "Ask");
  simple.GetInput();
  EXPECT_EQ(script_.Shown().back().buttons.size(), 2u);
}

// OK with a notification code in the high word is some other command.
TEST_F(NativeDialogTest, OnlyACommandOfExactlyOneIsOk) {
  ZwSelectionBox box("Ask", nullptr, 0, 4, 7);
  WatchButtons(box);
  box.Show();
  wm::HWND window = WindowOf(box);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ActiveModelessDialog(), window);
  wm::SetDlgItemTextA(window, wm::InputDialogEditId, "typed");

  wm::SendMessageA(window, wm::WM_COMMAND, 0x00010001, 0);
  EXPECT_EQ(box.IsOnScreen(), -1);
  EXPECT_EQ(box.PressedButton(), 0);
  EXPECT_STREQ(box.GetResultText(), "");
  wm::SendMessageA(window, wm::WM_COMMAND, 0x00010000 | wm::InputDialogHelpId, 0);
  EXPECT_EQ(box.IsOnScreen(), -1);
  EXPECT_EQ(box.PressedButton(), 3);

  wm::SendMessageA(window, wm::WM_COMMAND, wm::IDOK, 0);
  EXPECT_EQ(box.IsOnScreen(), 0);
  EXPECT_EQ(box.PressedButton(), 1);
  EXPECT_STREQ(box.GetResultText(), "typed");
  EXPECT_EQ(Pressed(), (std::vector<Press>{{&box, 3}, {&box, 1}}));
  wm::PumpMessages(10);  // the presenter's own answer finds no dialog
  ExpectNothingLeft();
}

// However the dialog ends, its wrapper is deleted and every map is empty.
TEST_F(NativeDialogTest, EveryMapIsEmptyWhenTheDialogHasGone) {
  enum class End { Ok, Cancel, CannotShow, Hide, Delete };
  const struct {
    const char* what;
    int32_t modality;
    End end;
    int16_t pressed;
    const char* result;
  } cases[] = {
      {"modal OK", 3, End::Ok, 1, "typed"},
      {"modal Cancel", 3, End::Cancel, 2, ""},
      {"cannot be shown", 3, End::CannotShow, 0, ""},
      {"modeless OK", 4, End::Ok, 1, "typed"},
      {"modeless hidden", 4, End::Hide, 2, ""},
      {"modeless deleted", 4, End::Delete, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pressed().clear();
    auto* box = new ZwSelectionBox("Ask", nullptr, 0, c.modality, 3);
    WatchButtons(*box);
    if (c.end == End::Ok) script_.TypeAndPress("typed", wm::IDOK);
    if (c.end == End::Cancel) script_.TypeAndPress("typed", wm::IDCANCEL);
    if (c.end == End::CannotShow) script_.Fail();
    if (c.end == End::Hide || c.end == End::Delete) script_.Press(wm::IDOK);
    box->Show();
    if (c.end == End::Ok && c.modality == 4) wm::PumpMessages(10);
    if (c.end == End::Hide) box->Hide();
    if (c.end != End::Delete) {
      EXPECT_EQ(box->IsOnScreen(), 0);
      EXPECT_EQ(box->NativeDialog(), nullptr);
      EXPECT_EQ(box->PressedButton(), c.pressed);
      EXPECT_STREQ(box->GetResultText(), c.result);
    }
    Component* const made = box;
    Component::Destroy(box);
    std::vector<Press> expected;
    if (c.pressed) expected.push_back({made, c.pressed});
    EXPECT_EQ(Pressed(), expected);
    wm::PumpMessages(10);
    ExpectNothingLeft();
  }
}

// A button's handler that deletes its dialog, as a Close button does.
void DeleteDialog(Component* self, intptr_t) { Component::Destroy(self); }

// The handler of the button pressed deletes the dialog: the run still
// answers that button (Help's deletion hides the dialog first, which
// reports Cancel), the application's other windows are enabled again and
// nothing of the dialog is left.
TEST_F(NativeDialogTest, AButtonsHandlerMayDeleteItsDialog) {
  const struct {
    const char* what;
    int32_t modality;
    int32_t id;        // the control pressed
    int16_t button;    // whose handler deletes the dialog
    int16_t answered;  // by RunModal
  } cases[] = {
      {"modal OK", 3, wm::IDOK, 1, 1},
      {"modal Cancel", 3, wm::IDCANCEL, 2, 2},
      {"modal Help", 3, wm::InputDialogHelpId, 3, 2},
      {"modeless OK", 4, wm::IDOK, 1, 1},
      {"modeless Cancel", 4, wm::IDCANCEL, 2, 2},
      {"modeless Help", 4, wm::InputDialogHelpId, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GlobalApplication global;
    TwoForms forms(&global.application, "owner", "other");
    TestForm &owner = forms.first, &other = forms.second;
    auto* box = new ZwSelectionBox("Ask", &owner, 0, c.modality, 7);
    const ComponentWatch watch(box);
    if (c.button == 1) box->SetButton1Handler(DeleteDialog, 0);
    if (c.button == 2) box->SetButton2Handler(DeleteDialog, 0);
    if (c.button == 3) box->SetButton3Handler(DeleteDialog, 0);
    script_.TypeAndPress("typed", c.id);
    EXPECT_EQ(box->RunModal(), c.answered);
    EXPECT_FALSE(watch.Alive());
    EXPECT_EQ(owner.GetEnabled(), -1);
    EXPECT_EQ(other.GetEnabled(), -1);
    wm::PumpMessages(10);
    EXPECT_EQ(owner.DialogCount(), 0);
    EXPECT_EQ(NativeWindowCount(), 2);  // the two forms' windows alone
    EXPECT_EQ(ComponentWindowCount(), 2);
    EXPECT_EQ(ActiveModelessDialog(), nullptr);
  }
}

// The input box and the message box whose button's handler deletes them:
// the input box answers no text, the message box the button's answer.
TEST_F(NativeDialogTest, SimpleBoxesDeletedByTheirButtonsHandlerStillAnswer) {
  auto* input = new ZwSimpleSelectionBox("Name?", nullptr, "Ask");
  input->SetButton1Handler(DeleteDialog, 0);
  script_.TypeAndPress("typed", wm::IDOK);
  EXPECT_STREQ(input->GetInput(), "");
  wm::PumpMessages(10);
  ExpectNothingLeft();

  auto* message = new ZwSimpleMsgBox("Title", nullptr, "Text", 2, wm::MB_OKCANCEL);
  const ComponentWatch watch(message);
  message->SetButton1Handler(DeleteDialog, 0);
  script_.Press(wm::IDOK);
  EXPECT_EQ(message->Run(), wm::IDOK);
  EXPECT_FALSE(watch.Alive());
}

// With no box registered for it, the wrapper leaves the component alone
// and still ends the dialog and deletes itself.
TEST_F(NativeDialogTest, AWrapperWithoutABoxStillEndsTheDialog) {
  script_.Press(wm::IDCANCEL);
  EXPECT_EQ((new ZwNativeDialog(nullptr, 1))->Run(), wm::IDCANCEL);
  ExpectNothingLeft();

  script_.Press(wm::IDOK);
  auto window = reinterpret_cast<wm::HWND>((new ZwNativeDialog(nullptr, 0))->Run());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ActiveModelessDialog(), window);
  EXPECT_EQ(NativeWindowCount(), 1);
  wm::PumpMessages(10);
  ExpectNothingLeft();
}

// A modeless input dialog under an application: the modal loop runs until
// OK, which arrives through the queue.
TEST_F(NativeDialogTest, AModelessBoxRunsTheApplicationsLoopUntilAButton) {
  GlobalApplication global;
  ZwSelectionBox box("Ask", nullptr, 0, 4, 3);
  script_.TypeAndPress("typed", wm::IDOK);
  EXPECT_EQ(box.RunModal(), 1);
  EXPECT_STREQ(box.GetResultText(), "typed");
  EXPECT_EQ(global.application.ModalLoopEnded(), 1);
  ExpectNothingLeft();
}

// A presenter that notes whether the application's forms were enabled
// while the dialog was up.
class EnabledWatcher : public wm::ScriptedDialogPresenter {
public:
  explicit EnabledWatcher(std::vector<GuiComponent*> forms) : forms_(std::move(forms)) {}
  wm::PresentedAnswer Present(const wm::ShownBox& shown) override {
    for (GuiComponent* form : forms_) enabled.push_back(form->GetEnabled());
    return ScriptedDialogPresenter::Present(shown);
  }
  std::vector<int16_t> enabled;

private:
  std::vector<GuiComponent*> forms_;
};

// InputBox with an owner: the box belongs to the owner's application,
// takes its font for input boxes and, task modal, disables every other
// window while up.
TEST_F(NativeDialogTest, AnInputBoxWithAnOwnerUsesTheOwnersApplication) {
  GlobalApplication global;
  GuiTestApplication& application = global.application;
  TwoForms forms(&application, "owner", "other");
  TestForm &owner = forms.first, &other = forms.second;
  ZwFont* font = FindOrCreateFont("*", "Arial", 12.0f, 0, 0, 0, 0);
  application.SetDefaultFont(ZwSelectionBox::ClassDescriptor(), font);
  EnabledWatcher watcher({&owner, &other});
  wm::PresenterScope scope(&watcher);
  watcher.TypeAndPress("typed", wm::IDOK);
  EXPECT_STREQ(ZwShowInputBox(&owner, "Name?", "Ask", "Bob", -1, -1), "typed");
  EXPECT_EQ(watcher.enabled, (std::vector<int16_t>{-1, 0}));
  EXPECT_EQ(other.GetEnabled(), -1);
  ASSERT_EQ(watcher.Shown().size(), 1u);
  EXPECT_EQ(watcher.Shown()[0].font, font->GetGdiFont()->GetHandle()->Handle());
  EXPECT_EQ(owner.DialogCount(), 0);
}

}  // namespace
