/*
 * Calls the mouse entry points of a form's child control directly and checks the events, capture,
 * cursor and drag state that follow. Plain handler functions turn what they receive into text
 * lines in one shared list, so a test compares whole sequences, order included. Building a
 * MouseForm creates the windows, installs the handlers and empties that list, so it comes before
 * the first simulated press. OnMouseButton takes 0 for a press and -1 for a release; positions go
 * in as pixels and reach the handlers as twips.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/window/gui_fixture.h"
#include "winmodel/wininput.h"
#include "winmodel/winole.h"

namespace {

// The mouse events a component fired, as text.
std::vector<std::string>& Events() {
  // Built on first use and shared by the tests of one run, so lines stay here until a test or
  // MouseForm clears them.
  static std::vector<std::string> events;
  return events;
}

void RecordMouse(const char* kind, Component* self, int16_t button, float x, float y) {
  // The casts matter for the text: std::to_string of a float would give "75.000000" instead of
  // "75".
  Events().push_back(std::string(kind) + " " + self->GetName() + " " + std::to_string(button) +
                     " " + std::to_string(static_cast<int>(x)) + "," +
                     std::to_string(static_cast<int>(y)));
}

void MouseDown(Component* self, intptr_t, int16_t button, int16_t, float x, float y) {
  RecordMouse("down", self, button, x, y);
}
void MouseUp(Component* self, intptr_t, int16_t button, int16_t, float x, float y) {
  RecordMouse("up", self, button, x, y);
}
void Click(Component* self, intptr_t) {
  Events().push_back(std::string("click ") + self->GetName());
}
void DblClick(Component* self, intptr_t) {
  Events().push_back(std::string("dbl ") + self->GetName());
}

// A form with one windowed control at (10, 20), 40 x 30 pixels, all of its
// mouse events recorded.
struct MouseForm {
  // Both members exist before this body runs. The form is declared first because the control takes
  // its address, and the form's window is made first because the control's window is created
  // inside it.
  explicit MouseForm(ZwApplication* application) : form(application) {
    form.MakeWindow();
    control.MakeWindow(form.GetNativeWindow());
    for (GuiComponent* component : {static_cast<GuiComponent*>(&form),
                                    static_cast<GuiComponent*>(&control)}) {
      component->SetMouseDownHandler(MouseDown, 0);
      component->SetMouseUpHandler(MouseUp, 0);
      // DblClick is left out on purpose of the shared set: the double-click test needs a control
      // without that handler before it installs one.
      component->SetClickHandler(Click, 0);
    }
    Events().clear();
  }
  TestForm form;
  TestControl control{"c", &form, Twips(10), Twips(20), Twips(40), Twips(30)};
};

TEST_F(GuiTest, ClickNeedsTheReleaseInside) {
  GuiTestApplication application;
  MouseForm mouse(&application);
  mouse.control.OnMouseButton(0, 1, wm::MK_LBUTTON, 5, 6);
  EXPECT_EQ(wm::GetCapture(), mouse.control.GetHwnd());
  mouse.control.OnMouseButton(-1, 1, 0, 5, 6);
  EXPECT_EQ(wm::GetCapture(), nullptr);
  // Positions come in twips of the owner's scale.
  EXPECT_EQ(Events(), (std::vector<std::string>{"down c 1 75,90", "up c 1 75,90", "click c"}));

  Events().clear();
  mouse.control.OnMouseButton(0, 1, wm::MK_LBUTTON, 5, 6);
  // The release is still reported, at 45 * 15 = 675 twips; only the click is dropped.
  mouse.control.OnMouseButton(-1, 1, 0, 45, 6);  // outside the 40 pixels
  EXPECT_EQ(Events(), (std::vector<std::string>{"down c 1 75,90", "up c 1 675,90"}));
}

TEST_F(GuiTest, ADoubleClickTakenByItsHandlerSuppressesTheClick) {
  GuiTestApplication application;
  MouseForm mouse(&application);
  mouse.control.OnMouseButton(0, 1, wm::MK_LBUTTON, 5, 6);
  mouse.control.OnMouseButton(-1, 1, 0, 5, 6);
  mouse.control.OnDoubleClick(0, 0, 0);  // no DblClick handler: the Click comes
  mouse.control.OnMouseButton(-1, 1, 0, 5, 6);
  // The same call is now compared with a handler in place: the release that follows gives "up"
  // alone, where before it gave "up" and "click".
  mouse.control.SetDblClickHandler(DblClick, 0);
  mouse.control.OnDoubleClick(0, 0, 0);
  mouse.control.OnMouseButton(-1, 1, 0, 5, 6);
  mouse.control.OnMouseButton(0, 1, wm::MK_LBUTTON, 5, 6);  // the press clears it
  mouse.control.OnMouseButton(-1, 1, 0, 5, 6);
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "down c 1 75,90", "up c 1 75,90", "click c",  //
                          "up c 1 75,90", "click c",                     //
                          "dbl c", "up c 1 75,90",                       //
                          "down c 1 75,90", "up c 1 75,90", "click c"}));
}

TEST_F(GuiTest, EventsGoToTheTargetMovedByTheComponentsPosition) {
  GuiTestApplication application;
  MouseForm mouse(&application);
  mouse.control.SetEventTarget(&mouse.form);
  // At 15 twips a pixel the form receives x = (5 + 10) * 15 = 225 and y = (6 + 20) * 15 = 390.
  mouse.control.OnMouseButton(0, 1, wm::MK_LBUTTON, 5, 6);
  mouse.control.OnMouseButton(-1, 1, 0, 5, 6);
  // The form draws: its own twips; (5, 6) + (10, 20) pixels. The click
  // test uses the position as received, and the Click is the control's.
  EXPECT_EQ(Events(), (std::vector<std::string>{"down form 1 225,390", "up form 1 225,390",
                                                "click c"}));
}

TEST_F(GuiTest, PointersAndTheOverride) {
  GuiTestApplication application;
  MouseForm mouse(&application);
  GuiComponent& control = mouse.control;
  auto shape = [] { return wm::CursorShape(wm::GetCursor()); };
  // A refused pointer leaves the old value, 1, and reports nothing, while a refused override below
  // adds an error to the application's list.
  EXPECT_EQ(control.SetMousePointer(0), -1);
  EXPECT_EQ(control.SetMousePointer(14), -1);
  EXPECT_EQ(control.GetMousePointer(), 1);
  EXPECT_TRUE(application.errors.empty());
  EXPECT_EQ(control.SetOverridePointer(14), -1);
  EXPECT_EQ(application.errors.size(), 1u);

  // An enabled control shows its override before its own pointer: 11 with override 3 gives the
  // I-beam. Disabled, it ignores both and shows the arrow, unless the form has an override, as in
  // the row with 2, which gives the cross.
  struct Case {
    int32_t pointer, override, formOverride;
    int16_t enabled;
    uint16_t shape;
  } cases[] = {
      {11, 0, 0, -1, wm::IDC_WAIT},    {11, 0, 0, 0, wm::IDC_ARROW},
      {11, 3, 0, 0, wm::IDC_ARROW},    {11, 3, 0, -1, wm::IDC_IBEAM},
      {11, 0, 2, 0, wm::IDC_CROSS},    {5, 0, 0, -1, wm::IDC_SIZEALL},
  };
  for (const Case& c : cases) {
    control.SetMousePointer(c.pointer);
    EXPECT_EQ(control.SetOverridePointer(c.override), 0);
    // Set on each pass, zero included, or the form's override 2 would carry over into the last
    // row.
    mouse.form.SetOverridePointer(c.formOverride);
    control.SetEnabled(c.enabled);
    EXPECT_EQ(control.UpdateCursor(nullptr), -1);
    EXPECT_EQ(shape(), c.shape) << c.pointer << " " << c.override << " " << c.enabled;
  }
  // With x = 100 the point is past the control's 40 pixels, so the answer is 0 instead of -1.
  const wm::POINT outside{100, 1};
  EXPECT_EQ(control.UpdateCursor(&outside), 0);
}

TEST_F(GuiTest, DragPropertiesAndActions) {
  GuiTestApplication application;
  MouseForm mouse(&application);
  GuiComponent& control = mouse.control;
  // The setter and the getter order the edges differently: the second argument, 3, is read back as
  // the third element.
  control.SetDragRect(1, 3, 2, 4);
  int32_t rect[4];
  control.GetDragRect(rect);
  EXPECT_EQ((std::vector<int32_t>{rect[0], rect[1], rect[2], rect[3]}),
            (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(control.SetDragMode(1), 0);
  EXPECT_EQ(control.SetDragMode(2), -1);
  EXPECT_EQ(control.GetDragMode(), 1);
  EXPECT_EQ(control.SetDragDropHandler(nullptr, 5), 0);

  wm::SetCursorPos(500, 500);
  control.Drag(3);  // nothing: no drag, the cursor stays
  wm::POINT cursor;
  wm::GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 500);
  EXPECT_EQ(control.GetDragActive(), 0);
}

TEST_F(GuiTest, OnCancelCaptureAnswersOnlyItsMessage) {
  GuiTestApplication application;
  MouseForm mouse(&application);
  mouse.control.OnMouseButton(0, 1, wm::MK_LBUTTON, 5, 6);
  // Both messages are answered with 0, so the capture, not the return value, shows which one was
  // acted on.
  EXPECT_EQ(mouse.control.OnCancelCapture(nullptr, wm::WM_USER, 0, 0), 0);
  EXPECT_EQ(wm::GetCapture(), mouse.control.GetHwnd());
  EXPECT_EQ(mouse.control.OnCancelCapture(nullptr, 0x2B09, 0, 0), 0);
  EXPECT_EQ(wm::GetCapture(), nullptr);
  // The capture flag went with it: the release fires no Click.
  Events().clear();
  mouse.control.OnMouseButton(-1, 1, 0, 5, 6);
  EXPECT_EQ(Events(), (std::vector<std::string>{"up c 1 75,90"}));
}

}  // namespace
