#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "tests/window/gui_fixture.h"
#include "window/zwcomponentlist.h"
#include "window/zwdialog.h"
#include "winmodel/winpresenter_script.h"

// The dialog tests: a scripted presenter answers for the user, and the
// buttons' handlers note which button they were called for and on which
// dialog.
class DialogTest : public GuiTest {
protected:
  void SetUp() override {
    GuiTest::SetUp();
    Pressed().clear();
  }

  struct Press {
    Component* dialog;
    intptr_t button;
    bool operator==(const Press&) const = default;
  };
  static std::vector<Press>& Pressed() {
    static std::vector<Press> pressed;
    return pressed;
  }
  static void Note(Component* self, intptr_t button) { Pressed().push_back({self, button}); }
  // Sets the handlers of buttons 1 to 4.
  static void WatchButtons(ZwDialog& dialog) {
    dialog.SetButton1Handler(Note, 1);
    dialog.SetButton2Handler(Note, 2);
    dialog.SetButton3Handler(Note, 3);
    dialog.SetButton4Handler(Note, 4);
  }

  // The application of the dialogs without an owner, while registered.
  class GlobalApplication {
  public:
    GlobalApplication() { ZwApplication::Register(0, &application); }
    ~GlobalApplication() { ZwApplication::Register(0, nullptr); }
    GuiTestApplication application;
  };

  // Two top-level forms of the application, with their windows.
  struct TwoForms {
    TwoForms(GuiTestApplication* application, const char* firstName, const char* secondName)
        : first(application, firstName), second(application, secondName) {
      for (TestForm* form : {&first, &second}) {
        form->MakeWindow();
        application->TopLevelComponents()->Add(form);
      }
    }
    TestForm first, second;
  };

  wm::ScriptedDialogPresenter script_;
  wm::PresenterScope scope_{&script_};
};
