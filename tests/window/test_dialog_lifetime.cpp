#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/window/dialog_fixture.h"
#include "window/zwcomponentlist.h"
#include "window/zwnativedialog.h"
#include "window/zwsimpledialogs.h"
#include "winmodel/windialog_template.h"
#include "winmodel/winhandle.h"
#include "winmodel/winmessage.h"
#include "winmodel/winmsgbox.h"
#include "winmodel/winwindow.h"

// A dialog and its owner going away while the dialog is up: a box deleted
// on screen reports Cancel once, whatever Cancel's handler does, and an
// owner that goes first leaves its dialogs to the global application.

namespace {

class DialogLifetimeTest : public DialogTest {
protected:
  // Notes the button, then deletes the dialog, as a Close button does.
  static void NoteAndDelete(Component* self, intptr_t button) {
    Note(self, button);
    Component::Destroy(self);
  }
  static void DeleteOnButtons(ZwDialog& dialog) {
    dialog.SetButton1Handler(NoteAndDelete, 1);
    dialog.SetButton2Handler(NoteAndDelete, 2);
    dialog.SetButton3Handler(NoteAndDelete, 3);
  }

  // A top-level form of the application with its window, on the heap so
  // that it can go before its dialogs.
  static TestForm* NewForm(GuiTestApplication* application, const char* name) {
    auto* form = new TestForm(application, name);
    form->MakeWindow();
    application->TopLevelComponents()->Add(form);
    return form;
  }
  // Closes a form: it leaves the application's top-level list and goes.
  static void CloseForm(TestForm* form) {
    form->GetApplication()->TopLevelComponents()->Remove(form);
    Component::Destroy(form);
  }
  // A button's handler that notes the button and closes the form in its
  // context, as the OK of a "Quit?" box does.
  static void NoteAndCloseOwner(Component* self, intptr_t form) {
    Note(self, 1);
    CloseForm(reinterpret_cast<TestForm*>(form));
  }

  static bool HeardOf(const TestApplication& application, const Component* component) {
    const auto& destroyed = application.destroyed;
    return std::find(destroyed.begin(), destroyed.end(), component) != destroyed.end();
  }
  // No dialog window, wrapper or map entry is left; the windows counted
  // are those of forms still open.
  static void ExpectNoDialogLeft(int32_t formWindows) {
    EXPECT_EQ(NativeWindowCount(), formWindows);
    EXPECT_EQ(ComponentWindowCount(), formWindows);
    EXPECT_EQ(PendingNativeWindow(), nullptr);
    EXPECT_EQ(ActiveModelessDialog(), nullptr);
    EXPECT_EQ(wm::LiveHandleCount(wm::HandleKind::Window), formWindows);
  }
};

// An input box deleted while on screen, by its owner's code or by Help's
// handler, reports Cancel as it goes; Cancel's handler deleting the box
// then does nothing more, and a run answers Cancel.
TEST_F(DialogLifetimeTest, ABoxDeletedOnScreenReportsCancelOnceThoughCancelDeletesIt) {
  enum class End { Destroy, Help };
  const struct {
    const char* what;
    int32_t modality;
    End end;
    std::vector<intptr_t> buttons;  // whose handlers ran, in order
  } cases[] = {
      {"modeless, destroyed", 4, End::Destroy, {2}},
      {"task modal, Help", 3, End::Help, {3, 2}},
      {"modeless run, Help", 4, End::Help, {3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pressed().clear();
    GlobalApplication global;
    auto* box = new ZwSelectionBox("Ask", nullptr, 0, c.modality, 7);
    const ComponentWatch watch(box);
    DeleteOnButtons(*box);
    if (c.end == End::Destroy) {
      script_.Press(wm::IDOK);  // posted, and gone with the dialog's window
      box->Show();
      ASSERT_EQ(box->IsOnScreen(), -1);
      Component::Destroy(box);
    } else {
      script_.TypeAndPress("typed", wm::InputDialogHelpId);
      EXPECT_EQ(box->RunModal(), 2);
    }
    EXPECT_FALSE(watch.Alive());
    std::vector<Press> expected;
    for (intptr_t button : c.buttons) expected.push_back({box, button});
    EXPECT_EQ(Pressed(), expected);
    EXPECT_TRUE(HeardOf(global.application, box));
    wm::PumpMessages(10);
    ExpectNoDialogLeft(0);
  }
}

// The OK of a "Quit?" box closes the box's owner form: the box ends with
// the global application, which enables the other form again, and is
// deleted later without its owner.
TEST_F(DialogLifetimeTest, AQuitBoxWhoseOkClosesItsOwnerEndsWithoutIt) {
  enum class Kind { InputBox, MessageBox };
  const struct {
    const char* what;
    Kind kind;
    int32_t modality;
    int16_t answered;
  } cases[] = {
      {"task modal input box", Kind::InputBox, 3, 1},
      {"modeless input box", Kind::InputBox, 4, 1},
      {"message box", Kind::MessageBox, 3, wm::IDOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pressed().clear();
    GlobalApplication global;
    TestForm* owner = NewForm(&global.application, "owner");
    TestForm* other = NewForm(&global.application, "other");
    ZwDialog* box = nullptr;
    int16_t answered = 0;
    script_.Press(wm::IDOK);
    if (c.kind == Kind::InputBox) {
      auto* input = new ZwSelectionBox("Quit?", owner, 0, c.modality, 3);
      input->SetButton1Handler(NoteAndCloseOwner, reinterpret_cast<intptr_t>(owner));
      box = input;
      answered = input->RunModal();
    } else {
      auto* message = new ZwSimpleMsgBox("Quit?", owner, "Quit?", 2, wm::MB_OKCANCEL);
      message->SetButton1Handler(NoteAndCloseOwner, reinterpret_cast<intptr_t>(owner));
      box = message;
      answered = message->Run();
    }
    EXPECT_EQ(answered, c.answered);
    EXPECT_EQ(Pressed(), (std::vector<Press>{{box, 1}}));
    EXPECT_TRUE(HeardOf(global.application, owner));
    EXPECT_EQ(box->GetOwner(), nullptr);
    EXPECT_EQ(box->GetApplication(), &global.application);
    EXPECT_EQ(other->GetEnabled(), -1);
    Component::Destroy(box);
    EXPECT_TRUE(HeardOf(global.application, box));
    wm::PumpMessages(10);
    ExpectNoDialogLeft(1);  // the other form's window
    CloseForm(other);
  }
}

// A modeless box shown while its owner closes still hears its buttons,
// through the global application.
TEST_F(DialogLifetimeTest, AModelessBoxWhoseOwnerClosedStillHearsItsButtons) {
  GlobalApplication global;
  TestForm* owner = NewForm(&global.application, "owner");
  auto* box = new ZwSelectionBox("Ask", owner, 0, 4, 3);
  WatchButtons(*box);
  script_.TypeAndPress("typed", wm::IDOK);
  box->Show();
  ASSERT_EQ(box->IsOnScreen(), -1);
  CloseForm(owner);
  wm::PumpMessages(10);
  EXPECT_EQ(Pressed(), (std::vector<Press>{{box, 1}}));
  EXPECT_EQ(box->IsOnScreen(), 0);
  EXPECT_STREQ(box->GetResultText(), "typed");
  EXPECT_EQ(global.application.ModalLoopEnded(), 1);
  Component::Destroy(box);
  EXPECT_TRUE(HeardOf(global.application, box));
  ExpectNoDialogLeft(0);
}

// A dialog deleted after its owner, a form or a control on one: the
// owner's going took the dialog out of the form's lists, and the global
// application hears of the dialog's end. A box still on screen reports
// Cancel as it goes.
TEST_F(DialogLifetimeTest, ADialogDeletedAfterItsOwnerTellsTheGlobalApplication) {
  enum class Kind { MessageBox, InputBox, InputBoxShown };
  const struct {
    const char* what;
    Kind kind;
    bool ownedByControl;
  } cases[] = {
      {"message box of a form", Kind::MessageBox, false},
      {"input box of a form", Kind::InputBox, false},
      {"input box of a form on screen", Kind::InputBoxShown, false},
      {"message box of a control", Kind::MessageBox, true},
      {"input box of a control on screen", Kind::InputBoxShown, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pressed().clear();
    GlobalApplication global;
    TestForm* form = NewForm(&global.application, "form");
    TestControl* control = c.ownedByControl ? new TestControl("control", form) : nullptr;
    GuiComponent* owner = control ? static_cast<GuiComponent*>(control) : form;
    ZwDialog* box = nullptr;
    if (c.kind == Kind::MessageBox) {
      box = new ZwSimpleMsgBox("Title", owner, "Text", 2, 0);
    } else {
      auto* input = new ZwSelectionBox("Ask", owner, 0, 4, 3);
      if (c.kind == Kind::InputBoxShown) {
        script_.Press(wm::IDOK);  // posted, and gone with the dialog's window
        input->Show();
        ASSERT_EQ(input->IsOnScreen(), -1);
      }
      box = input;
    }
    WatchButtons(*box);
    EXPECT_EQ(form->DialogCount(), 1);
    if (c.ownedByControl) {
      Component::Destroy(control);
      EXPECT_EQ(form->DialogCount(), 0);
      EXPECT_EQ(form->TabListIndex(box), -1);
    } else {
      CloseForm(form);
    }
    EXPECT_EQ(box->GetOwner(), nullptr);
    Component::Destroy(box);
    EXPECT_TRUE(HeardOf(global.application, box));
    std::vector<Press> expected;
    if (c.kind == Kind::InputBoxShown) expected.push_back({box, 2});
    EXPECT_EQ(Pressed(), expected);
    if (c.ownedByControl) CloseForm(form);
    wm::PumpMessages(10);
    ExpectNoDialogLeft(0);
  }
}

}  // namespace
