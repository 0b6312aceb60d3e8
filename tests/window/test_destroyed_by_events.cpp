// Handlers that destroy the component whose event they handle, as a Close
// button or a focus check does: the layer must not touch the component
// again once the handler returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/window/gui_fixture.h"
#include "winmodel/wininput.h"
#include "winmodel/winole.h"

namespace {

std::vector<std::string>& Heard() {
  static std::vector<std::string> heard;
  return heard;
}

// Every handler destroys the component named by its context and notes it.
void DestroyOnClick(Component* self, intptr_t context) {
  Heard().push_back(std::string("click ") + self->GetName());
  Component::Destroy(reinterpret_cast<Component*>(context));
}
void DestroyOnMouse(Component* self, intptr_t context, int16_t, int16_t, float, float) {
  Heard().push_back(std::string("mouse ") + self->GetName());
  Component::Destroy(reinterpret_cast<Component*>(context));
}
void NoteClick(Component* self, intptr_t) {
  Heard().push_back(std::string("click ") + self->GetName());
}

// A form with its window and two windowed controls made on the heap, so
// that a handler can destroy them.
struct CloseForm {
  explicit CloseForm(ZwApplication* application) : form(application) {
    form.MakeWindow();
    first = new TestControl("first", &form, Twips(10), Twips(10), Twips(40), Twips(30));
    first->MakeWindow(form.GetNativeWindow());
    second = new TestControl("second", &form, Twips(100), Twips(10), Twips(40), Twips(30));
    second->MakeWindow(form.GetNativeWindow());
    wm::PumpMessages(100);
    Heard().clear();
  }
  ~CloseForm() {
    if (IsLiveComponent(first)) Component::Destroy(first);
    if (IsLiveComponent(second)) Component::Destroy(second);
  }
  TestForm form;
  TestControl* first;
  TestControl* second;
};

TEST_F(GuiTest, AMouseUpHandlerMayDestroyItsComponent) {
  GuiTestApplication application;
  CloseForm close(&application);
  TestControl* button = close.first;
  button->SetMouseUpHandler(DestroyOnMouse, reinterpret_cast<intptr_t>(button));
  button->SetClickHandler(NoteClick, 0);
  button->OnMouseButton(0, 1, wm::MK_LBUTTON, 5, 6);
  button->OnMouseButton(-1, 1, 0, 5, 6);
  EXPECT_FALSE(IsLiveComponent(button));
  // No Click for a component that is gone, and its capture is released.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"mouse first"}));
  EXPECT_EQ(wm::GetCapture(), nullptr);
  close.second->SetClickHandler(NoteClick, 0);
  close.second->OnMouseButton(0, 1, wm::MK_LBUTTON, 5, 6);
  EXPECT_EQ(wm::GetCapture(), close.second->GetHwnd());
  close.second->OnMouseButton(-1, 1, 0, 5, 6);
  EXPECT_EQ(Heard().back(), "click second");
}

TEST_F(GuiTest, AnEventTargetDestroyedBeforehandIsForgotten) {
  GuiTestApplication application;
  CloseForm close(&application);
  close.first->SetEventTarget(close.second);
  close.first->SetDragValueA(close.second);
  close.first->SetDragValueB(close.second);
  Component::Destroy(close.second);
  EXPECT_EQ(close.first->GetEventTarget(), nullptr);
  EXPECT_EQ(close.first->GetDragValueA(), nullptr);
  EXPECT_EQ(close.first->GetDragValueB(), nullptr);
  close.first->SetMouseDownHandler(DestroyOnMouse, reinterpret_cast<intptr_t>(close.first));
  close.first->OnMouseButton(0, 1, wm::MK_LBUTTON, 5, 6);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"mouse first"}));
}

// The press took the capture for a component that its MouseDown handler
// then destroyed: nothing holds it, and the next press, on another
// component, takes it. A windowless component took it on its owner's window.
TEST_F(GuiTest, AMouseDownHandlerThatDestroysItsComponentLeavesNoCapture) {
  for (const bool windowless : {false, true}) {
    SCOPED_TRACE(windowless ? "windowless" : "windowed");
    GuiTestApplication application;
    CloseForm close(&application);
    GuiComponent* pressed = close.first;
    if (windowless) {
      pressed = new TestWindowless("inner", &close.form, Twips(200), Twips(10), Twips(40),
                                   Twips(30));
      close.form.AddWindowlessChild(pressed);
    }
    pressed->SetMouseDownHandler(DestroyOnMouse, reinterpret_cast<intptr_t>(pressed));
    pressed->OnMouseButton(0, 1, wm::MK_LBUTTON, 5, 6);
    EXPECT_FALSE(IsLiveComponent(pressed));
    EXPECT_EQ(wm::GetCapture(), nullptr);
    close.second->SetClickHandler(NoteClick, 0);
    close.second->OnMouseButton(0, 1, wm::MK_LBUTTON, 5, 6);
    EXPECT_EQ(wm::GetCapture(), close.second->GetHwnd());
    close.second->OnMouseButton(-1, 1, 0, 5, 6);
    EXPECT_EQ(wm::GetCapture(), nullptr);
    EXPECT_EQ(Heard().back(), "click second");
  }
}

TEST_F(GuiTest, ADblClickHandlerMayDestroyItsComponent) {
  GuiTestApplication application;
  CloseForm close(&application);
  close.first->SetDblClickHandler(DestroyOnClick, reinterpret_cast<intptr_t>(close.first));
  close.first->OnDoubleClick(0, 0, 0);
  EXPECT_FALSE(IsLiveComponent(close.first));
  EXPECT_EQ(wm::GetCapture(), nullptr);
}

TEST_F(GuiTest, AClickedWindowMayBeDestroyedByItsPress) {
  GuiTestApplication application;
  CloseForm close(&application);
  close.first->SetMouseDownHandler(DestroyOnMouse, reinterpret_cast<intptr_t>(close.first));
  EXPECT_EQ(close.first->ClickWindow(0), -1);
  EXPECT_FALSE(IsLiveComponent(close.first));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"mouse first"}));
}

TEST_F(GuiTest, FocusHandlersMayDestroyTheirComponent) {
  struct Case {
    const char* name;
    bool lostFocus;
  } cases[] = {{"GotFocus", false}, {"LostFocus", true}};
  for (const Case& c : cases) {
    GuiTestApplication application;
    CloseForm close(&application);
    close.first->SetFocus();
    Heard().clear();
    TestControl* doomed = c.lostFocus ? close.first : close.second;
    if (c.lostFocus) {
      doomed->SetLostFocusHandler(DestroyOnClick, reinterpret_cast<intptr_t>(doomed));
    } else {
      doomed->SetGotFocusHandler(DestroyOnClick, reinterpret_cast<intptr_t>(doomed));
    }
    close.second->SetFocus();
    EXPECT_FALSE(IsLiveComponent(doomed)) << c.name;
    EXPECT_EQ(Heard().size(), 1u) << c.name;
    wm::PumpMessages(100);
  }
}

}  // namespace
