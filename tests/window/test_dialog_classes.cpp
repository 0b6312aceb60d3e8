/*
 * Runs the dialog classes against a scripted message box: a test may set the next answer through
 * script_, runs the box, and then reads from script_ how it was shown. Button presses land in the
 * shared Pressed() log once WatchButtons has hooked a dialog, so both have to be set up before the
 * run. Dialogs without an owner find their application through a GlobalApplication, which
 * therefore has to be alive wherever reports or a modal loop are expected. Yes and no are -1 and 0
 * throughout, while setters answer 0 for success and -1 for a refusal.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/zucatalog.h"
#include "foundation/zuclass.h"
#include "tests/window/dialog_fixture.h"
#include "window/zwcomponentlist.h"
#include "window/zwsimpledialogs.h"
#include "winmodel/winmessage.h"
#include "winmodel/winwindow.h"

// The dialog classes: their defaults and setters, how a message box reads
// its MsgBox type and reports the pressed button, and the modal run and
// disabling of the application's windows.

namespace {

using wm::Modality;
using Icon = ConsoleDialogIcon;

// A dialog of the base class alone.
class TestDialog : public ZwDialog {
public:
  using ZwDialog::ZwDialog;
  // The listeners have to be run by a destructor of a deriving class; otherwise they are freed
  // uncalled and the application never hears of the dialog's end.
  ~TestDialog() override { RunDestroyListeners(); }
  // Style 0 is the only one accepted; -1 means valid here, not an error.
  int16_t IsValidStyle(int32_t style) const override { return style == 0 ? -1 : 0; }
};

TEST_F(DialogTest, ADialogStartsHiddenWithNothingPressedAndTheCatalogsCaptions) {
  TestDialog dialog("box", nullptr);
  EXPECT_EQ(dialog.GetVisible(), 0);
  EXPECT_EQ(dialog.PressedButton(), 0);
  EXPECT_EQ(dialog.GetDialogWord(), 0);
  EXPECT_EQ(dialog.GetDialogLong(), 0);
  EXPECT_EQ(dialog.GetDialogFlag(), -1);
  EXPECT_EQ(dialog.GetModality(), 3);
  EXPECT_STREQ(dialog.GetButton1Caption(), "OK");
  EXPECT_STREQ(dialog.GetButton2Caption(), "Cancel");
  EXPECT_STREQ(dialog.GetButton3Caption(), "Help");
  EXPECT_STREQ(dialog.GetButton4Caption(), "Other");
  for (int16_t shown : {dialog.IsButton1Shown(), dialog.IsButton2Shown(), dialog.IsButton3Shown(),
                        dialog.IsButton4Shown()}) {
    EXPECT_EQ(shown, 0);
  }
  EXPECT_EQ(dialog.GetTopOwner(), nullptr);
  EXPECT_EQ(dialog.GetApplication(), nullptr);
  {
    // The dialog is older than this application and still finds it, so the application is looked
    // up when asked for and not fixed at construction.
    GlobalApplication global;
    EXPECT_EQ(dialog.GetApplication(), &global.application);
  }

  ZwSimpleSelectionBox input("Name?", nullptr, "Ask");
  EXPECT_EQ(input.IsButton1Shown(), -1);
  EXPECT_EQ(input.IsButton2Shown(), -1);
  EXPECT_EQ(input.IsButton3Shown(), 0);
  // The input box has no fourth button, so its caption is NULL where the base class gives "Other".
  EXPECT_EQ(input.GetButton4Caption(), nullptr);
  const char* chain[] = {"ZwSimpleSelectionBox", "ZwSelectionBox", "ZwDialog", "Primitive",
                         "GuiComponent"};
  // Walks from the object's own class towards the base. The ASSERT stops a chain that is too short
  // before its NULL parent is used.
  const ZuClassDescriptor* descriptor = input.GetClassDescriptor();
  for (const char* name : chain) {
    ASSERT_NE(descriptor, nullptr);
    EXPECT_STREQ(descriptor->Name(), name);
    descriptor = descriptor->Parent();
  }
  EXPECT_STREQ(ZwSimpleMsgBox::ClassDescriptor()->Parent()->Name(), "ZwMsgBox");
}

TEST_F(DialogTest, TheButtonCaptionsComeFromTheCatalog) {
  // mkdtemp writes the directory's name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/dialog-catalog-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path directory(pattern);
  // The stream is a temporary: it is closed at the end of this statement, so the entries are on
  // disk before the catalog is pointed at them. Messages 4, 5, 13 and 11 supply the captions of
  // buttons 1 to 4, in that order.
  std::ofstream(directory / ZuCatalogFileName) << "4\tJa\n5\tNein\n13\tHilfe\n11\tAndere\n";
  ZuSetCatalogDirectory(directory.c_str());
  {
    TestDialog dialog("box", nullptr);
    EXPECT_STREQ(dialog.GetButton1Caption(), "Ja");
    EXPECT_STREQ(dialog.GetButton2Caption(), "Nein");
    EXPECT_STREQ(dialog.GetButton3Caption(), "Hilfe");
    EXPECT_STREQ(dialog.GetButton4Caption(), "Andere");
  }
  // The directory setting outlives the test, and other tests expect captions such as "OK", so it
  // is changed back before the files are removed.
  ZuSetCatalogDirectory("");
  std::filesystem::remove_all(directory);
}

// Each refused value answers -1, is reported as error -1 through the
// application and changes nothing.
TEST_F(DialogTest, RefusedSettersAnswerMinusOneReportAndKeepTheValue) {
  // Neither box has an owner, so this application is the one that receives their reports.
  GlobalApplication global;
  ZwSimpleMsgBox box("Title", nullptr, "Text", 2, 0);
  ZwSimpleSelectionBox input("Name?", nullptr, "Ask");
  // 9 differs from the starting value 0, so the check after the loop can tell a kept value from
  // one reset by the refused calls.
  ASSERT_EQ(box.SetDialogWord(9), 0);
  const struct {
    const char* what;
    std::function<int32_t()> set;
  } refusals[] = {
      {"modality -1", [&] { return box.SetModality(-1); }},
      {"modality 6", [&] { return box.SetModality(6); }},
      {"dialog word 0", [&] { return box.SetDialogWord(0); }},
      {"dialog long", [&] { return box.SetDialogLong(5); }},
      {"dialog flag", [&] { return box.SetDialogFlag(0); }},
      {"message long", [&] { return box.SetMessageLong(1); }},
      {"message box style 7", [&] { return box.SetStyleValue(7); }},
      {"default button 5", [&] { return box.SetDefaultButton(5); }},
      {"NULL caption", [&] { return box.SetButton1Caption(nullptr); }},
      {"input style 5", [&] { return input.SetStyleValue(5); }},
      {"input button 4 caption", [&] { return input.SetButton4Caption("More"); }},
      {"NULL prompt", [&] { return input.SetPrompt(nullptr); }},
      {"NULL default text", [&] { return input.SetDefaultText(nullptr); }},
  };
  for (const auto& refusal : refusals) {
    // Counted anew for each refusal, so that one report too many or too few is pinned to the call
    // that caused it.
    const size_t reported = global.application.errors.size();
    EXPECT_EQ(refusal.set(), -1) << refusal.what;
    ASSERT_EQ(global.application.errors.size(), reported + 1) << refusal.what;
    EXPECT_EQ(global.application.errors.back()->Code(), -1) << refusal.what;
  }
  EXPECT_EQ(box.GetModality(), 3);
  EXPECT_EQ(box.GetDialogWord(), 9);
  EXPECT_EQ(box.GetDialogLong(), 0);
  EXPECT_EQ(box.GetDialogFlag(), -1);
  EXPECT_EQ(box.GetMessageLong(), 0);
  EXPECT_EQ(box.GetStyleValue(), 2);
  EXPECT_EQ(box.GetDefaultButton(), 1);
  EXPECT_STREQ(box.GetButton1Caption(), "OK");
  EXPECT_EQ(input.GetStyleValue(), 0);
  EXPECT_STREQ(input.Prompt(), "Name?");
  EXPECT_STREQ(input.DefaultText(), "");

  // The values each class accepts.
  EXPECT_EQ(box.SetStyleValue(6), 0);
  // The limits belong to the class: the message box takes 6 and refuses 7, the input box takes 4
  // and refuses 5.
  EXPECT_EQ(input.SetStyleValue(4), 0);
  EXPECT_EQ(box.SetButton1Caption("Go"), 0);
  EXPECT_STREQ(box.GetButton1Caption(), "Go");
  EXPECT_EQ(box.SetDialogWord(-3), 0);
  // These two answers are yes and no, not error codes: icon 2 is valid and 3 is not.
  EXPECT_EQ(box.IsValidIcon(2), -1);
  EXPECT_EQ(box.IsValidIcon(3), 0);
  for (int32_t modality = 0; modality <= 5; ++modality) {
    EXPECT_EQ(box.SetModality(modality), 0);
    // Within the accepted range 0 to 5, 4 alone is not modal.
    EXPECT_EQ(box.IsModal(), modality == 4 ? 0 : -1) << modality;
  }
}

// The MsgBox type, read once at construction, and what the box then shows.
TEST_F(DialogTest, TheMessageBoxTypeGivesFlagsDefaultButtonAndModality) {
  // The type is split into button set, icon, default button and modality, and a part that is not
  // recognised is dropped on its own. 0x156 is 0x100 + 0x50 + 6: the icon 0x50 and the button set
  // 6 go, 0x100 stays, and the second button as default reads back as 0. 0x8C47 keeps only its
  // icon 0x40. The system modal bit 0x1000 never stays in the flags: it becomes modality 0, also
  // when 0x2000 is set beside it.
  const struct {
    uint16_t type;
    uint32_t flags;
    int32_t defaultButton;
    int32_t modality;
    Icon icon;
    Modality shown;
  } cases[] = {
      {0, 0, 1, 3, Icon::None, Modality::Task},
      {0x23, 0x23, 1, 3, Icon::Question, Modality::Task},
      {0x5, 0x5, 1, 3, Icon::None, Modality::Task},
      {0x2, 0x2, 1, 3, Icon::None, Modality::Task},
      {0x300, 0, 1, 3, Icon::None, Modality::Task},
      {0x1000, 0, 1, 0, Icon::None, Modality::System},
      {0x3000, 0, 1, 0, Icon::None, Modality::System},
      {0x2000, 0, 1, 3, Icon::None, Modality::Task},
      {0x156, 0x100, 0, 3, Icon::None, Modality::Task},
      {0x214, 0x214, 4, 3, Icon::Error, Modality::Task},
      {0x8C47, 0x40, 1, 3, Icon::Information, Modality::Task},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // 0x8C47 turns negative in the int16_t parameter, so that case also shows that no sign bits
    // spill into the 32-bit flags.
    ZwSimpleMsgBox box("Title", nullptr, "Text", 2, static_cast<int16_t>(c.type));
    EXPECT_EQ(box.Flags(), c.flags);
    EXPECT_EQ(box.GetDefaultButton(), c.defaultButton);
    EXPECT_EQ(box.GetModality(), c.modality);
    box.Run();
    ASSERT_FALSE(script_.Shown().empty());
    EXPECT_EQ(script_.Shown().back().icon, c.icon);
    EXPECT_EQ(script_.Shown().back().modality, c.shown);
  }
}

// MessageBoxA's answer is the result; its button position goes to the
// button's handler.
TEST_F(DialogTest, TheAnswerGivesTheResultAndTheButtonPosition) {
  // The position counts the buttons from the left and is independent of the answer's id. Type 0x23
  // shows Yes, No and Cancel, so IDCANCEL gives result 2 but position 3. A box that cannot be
  // shown gives result 2 as well, the same as Cancel; it differs by its raw answer 0 and position
  // 0.
  const struct {
    int16_t type;
    int32_t answer;  // 0: the box cannot be shown
    int16_t result;
    int16_t position;
  } cases[] = {
      {0x23, wm::IDCANCEL, 2, 3}, {0x23, wm::IDNO, 7, 2},   {0x23, wm::IDYES, 6, 1},
      {0x5, wm::IDRETRY, 4, 1},   {0x5, wm::IDCANCEL, 2, 2}, {0x2, wm::IDRETRY, 4, 2},
      {0x2, wm::IDIGNORE, 5, 3},  {0x2, wm::IDABORT, 3, 1},  {0, wm::IDOK, 1, 1},
      {0x23, 0, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " answered " << c.answer);
    // The log is shared by all cases, so presses of the previous box have to go first.
    Pressed().clear();
    ZwSimpleMsgBox box("Title", nullptr, "Text", 2, c.type);
    WatchButtons(box);
    if (c.answer == 0) {
      script_.Fail();
    } else {
      script_.Press(c.answer);
    }
    EXPECT_EQ(box.Run(), c.result);
    EXPECT_EQ(box.RawAnswer(), c.answer);
    EXPECT_EQ(box.PressedButton(), c.position);
    std::vector<Press> expected;
    // Position 0 stands for no button, and then no handler may be called.
    if (c.position != 0) expected.push_back({&box, c.position});
    EXPECT_EQ(Pressed(), expected);
    // The answer is kept: running again shows nothing.
    const size_t shown = script_.Shown().size();
    EXPECT_EQ(box.Run(), c.result);
    EXPECT_EQ(script_.Shown().size(), shown);
  }
}

TEST_F(DialogTest, TheMessageTextFallsBackToTheTitle) {
  ZwSimpleMsgBox noText("Title", nullptr, nullptr, 2, 0);
  // With neither text nor title, both getters give an empty string and not NULL.
  ZwSimpleMsgBox nothing(nullptr, nullptr, nullptr, 2, 0);
  EXPECT_STREQ(noText.MessageText(), "Title");
  EXPECT_STREQ(noText.MessageCaption(), "Title");
  EXPECT_STREQ(nothing.MessageText(), "");
  EXPECT_STREQ(nothing.MessageCaption(), "");
  noText.Run();
  nothing.Run();
  ASSERT_EQ(script_.Shown().size(), 2u);
  EXPECT_EQ(script_.Shown()[0].text, "Title");
  EXPECT_EQ(script_.Shown()[0].caption, "Title");
  EXPECT_EQ(script_.Shown()[1].text, "");
  EXPECT_EQ(script_.Shown()[1].caption, "");
}

// The modality adds its flag when the box is shown; -1, which only a
// deriving class can set, is task modal.
TEST_F(DialogTest, TheModalityChoosesHowTheBoxIsShown) {
  GlobalApplication global;
  TestForm form(&global.application);
  // The owned cases need a form that has a real window to own the box.
  form.MakeWindow();
  // Modality 1 depends on the owner: application modal with one, task modal without. The value 9,
  // outside the range of 0 to 5, is shown as application modal.
  const struct {
    int32_t modality;
    bool owned;
    Modality shown;
  } cases[] = {
      {-1, false, Modality::Task},       {0, false, Modality::System},
      {1, false, Modality::Task},        {1, true, Modality::Application},
      {2, true, Modality::Application},  {3, true, Modality::Task},
      {4, true, Modality::Application},  {5, false, Modality::Task},
      {9, false, Modality::Application},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.modality << (c.owned ? " owned" : ""));
    // The constructor takes the modality unchecked, so -1 gets in here although SetModality
    // refuses it.
    ZwMsgBox box("Title", c.owned ? &form : nullptr, "Text", 0, c.modality, 0);
    EXPECT_EQ(box.RunModal(), wm::IDOK);
    EXPECT_EQ(script_.Shown().back().modality, c.shown);
  }
}

TEST_F(DialogTest, SetDefaultButtonMovesTheDefault) {
  // The values are not positions: 0 selects the second button, 4 the third, and 1 and 2 leave the
  // default bits clear. The property keeps the value given, so 2 reads back as 2 although its bits
  // equal those of 1. Starting from 0x200, setting 2 also shows that the old bits are cleared
  // first. The refused 5 leaves both bits and property alone.
  const struct {
    int16_t type;
    int32_t value;
    int32_t result;
    uint32_t defaultBits;
    int32_t property;
  } cases[] = {
      {0, 0, 0, wm::MB_DEFBUTTON2, 0},      {0, 4, 0, wm::MB_DEFBUTTON3, 4},
      {0x200, 2, 0, 0, 2},                  {0x200, 1, 0, 0, 1},
      {0x100, 0, 0, wm::MB_DEFBUTTON2, 0},  {0x100, 5, -1, wm::MB_DEFBUTTON2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " set to " << c.value);
    ZwSimpleMsgBox box("Title", nullptr, "Text", 2, c.type);
    EXPECT_EQ(box.SetDefaultButton(c.value), c.result);
    // 0x300 masks the two default-button bits out of the flags.
    EXPECT_EQ(box.Flags() & 0x300, c.defaultBits);
    EXPECT_EQ(box.GetDefaultButton(), c.property);
  }
  ZwSimpleMsgBox box("Title", nullptr, "Text", 2, 3);
  // 4 selects the third button; the script counts from zero and so reports 2.
  box.SetDefaultButton(4);
  box.Run();
  EXPECT_EQ(script_.Shown().back().defaultButton, 2);  // Cancel of Yes/No/Cancel
}

// The default destroy listener tells the application once, while the
// box's texts are still there.
TEST_F(DialogTest, DeletingABoxTellsTheApplicationBeforeItsTextsGo) {
  GlobalApplication global;
  struct Seen {
    int calls = 0;
    std::string texts;
  } seen;
  global.application.SetDestroyCallback(
      [](Component* component, intptr_t context) {
        // The context is the address of the local above, so the application must not report a
        // destruction after this test's frame is gone.
        auto* seen = reinterpret_cast<Seen*>(context);
        ++seen->calls;
        // During destruction a dynamic_cast sees only the part of the object not yet destroyed. It
        // succeeds here only if the listeners run before ZwMsgBox's own destructor has finished;
        // from the base destructor it would give NULL and leave the old texts.
        if (auto* box = dynamic_cast<ZwMsgBox*>(component))
          seen->texts = std::string(box->MessageText()) + "|" + box->MessageCaption();
        if (auto* box = dynamic_cast<ZwSelectionBox*>(component))
          seen->texts = std::string(box->Prompt()) + "|" + box->DefaultText();
      },
      reinterpret_cast<intptr_t>(&seen));
  Component::Destroy(new ZwSimpleMsgBox("Title", nullptr, "Text", 2, 0));
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.texts, "Text|Title");

  auto* input = new ZwSimpleSelectionBox("Name?", nullptr, "Ask");
  input->SetDefaultText("Bob");
  Component::Destroy(input);
  // The counter runs on from the message box, so 2 means one call for each dialog.
  EXPECT_EQ(seen.calls, 2);
  EXPECT_EQ(seen.texts, "Name?|Bob");
}

TEST_F(DialogTest, ADialogWithAnOwnerIsInItsTopOwnersDialogList) {
  GuiTestApplication application;
  TestForm form(&application);
  auto* box = new ZwSimpleMsgBox("Title", &form, "Text", 2, 0);
  EXPECT_EQ(form.DialogCount(), 1);
  // There is no global application in this test: the box reaches this one through its owner.
  EXPECT_EQ(box->GetApplication(), &application);
  // Destroyed while the form still exists, so that its removal from the form's list can be seen.
  Component::Destroy(box);
  EXPECT_EQ(form.DialogCount(), 0);
}

// A window whose WM_USER presses button wParam of the dialog in lParam.
wm::HWND MakePressingWindow() {
  // Several tests make this window, but the class name is registered only once per process.
  static const bool registered = [] {
    wm::WNDCLASSA windowClass{[](wm::HWND w, wm::UINT m, wm::WPARAM p, wm::LPARAM l) {
                                if (m == wm::WM_USER)
                                  reinterpret_cast<ZwDialog*>(l)->ButtonPressed(
                                      static_cast<int16_t>(p));
                                // Reached for WM_USER too, after the press has been handled.
                                return wm::DefWindowProcA(w, m, p, l);
                              },
                              0, "DialogPressWindow"};
    return wm::RegisterClassA(&windowClass) != 0;
  }();
  EXPECT_TRUE(registered);
  return wm::CreateWindowExA(0, "DialogPressWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
}

TEST_F(DialogTest, RunModalLoopsUntilAButtonPressEndsIt) {
  TestDialog alone("alone", nullptr);
  // Returns at once; with a loop there would be no posted press to end it.
  EXPECT_EQ(alone.RunModal(), 0);  // no application: no loop

  GlobalApplication global;
  TestDialog dialog("dialog", nullptr);
  WatchButtons(dialog);
  wm::HWND window = MakePressingWindow();
  ASSERT_NE(window, nullptr);
  // The messages are posted beforehand because RunModal does not return until a press arrives.
  // This first one presses nothing, so the loop has to go on past it.
  wm::PostMessageA(window, wm::WM_USER + 1, 0, 0);
  wm::PostMessageA(window, wm::WM_USER, 4, reinterpret_cast<wm::LPARAM>(&dialog));
  // Comes after the press that ends the loop: it must neither replace the result 4 nor reach the
  // handler.
  wm::PostMessageA(window, wm::WM_USER, 1, reinterpret_cast<wm::LPARAM>(&dialog));
  EXPECT_EQ(dialog.RunModal(), 4);
  EXPECT_EQ(Pressed(), (std::vector<Press>{{&dialog, 4}}));
  EXPECT_EQ(global.application.ModalLoopEnded(), 1);
  wm::DestroyWindow(window);
}

// BeginModal disables the application's windows that the modality asks
// for; EndModal enables them again.
TEST_F(DialogTest, BeginModalAndEndModalDisableAndReenableTheApplicationsWindows) {
  GlobalApplication global;
  TwoForms forms(&global.application, "first", "second");
  TestForm &first = forms.first, &second = forms.second;
  // An owner stays enabled under modality 3 while the other form is disabled. Modality 0 disables
  // nothing when the dialog has a window, but both forms when it has none. Modalities 4 and 5
  // leave both enabled.
  const struct {
    int32_t modality;
    bool owned;  // by the first form
    bool withWindow;
    int16_t firstEnabled, secondEnabled;
  } cases[] = {
      {3, false, true, 0, 0},   {3, true, true, -1, 0},   {1, false, true, 0, 0},
      {2, true, true, -1, -1},  {0, false, true, -1, -1}, {0, false, false, 0, 0},
      {4, false, true, -1, -1}, {5, false, true, -1, -1},
  };
  wm::HWND dialogWindow = MakePressingWindow();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.modality << (c.owned ? " owned" : "")
                                    << (c.withWindow ? "" : " without a window"));
    TestDialog dialog("dialog", c.owned ? &first : nullptr);
    ASSERT_EQ(dialog.SetModality(c.modality), 0);
    dialog.BeginModal(c.withWindow ? dialogWindow : nullptr);
    EXPECT_EQ(first.GetEnabled(), c.firstEnabled);
    EXPECT_EQ(second.GetEnabled(), c.secondEnabled);
    // The forms are shared by all cases, so one left disabled here would falsify the next.
    // EndModal is also called where BeginModal disabled nothing, and must leave the forms enabled
    // then too.
    dialog.EndModal();
    EXPECT_EQ(first.GetEnabled(), -1);
    EXPECT_EQ(second.GetEnabled(), -1);
  }
  wm::DestroyWindow(dialogWindow);
}

}  // namespace
