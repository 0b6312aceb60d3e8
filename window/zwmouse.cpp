// Mouse events, the cursor and the drag properties of a GuiComponent.
#include "window/zwapplication.h"
#include "window/zwchecks.h"
#include "window/zwcolor.h"
#include "window/zwcontainer.h"
#include "window/zwguicomponent.h"
#include "window/zwnativewindow.h"
#include "window/zwscale.h"
#include "window/zwscreen.h"
#include "window/zwwinroutines.h"
#include "winmodel/winblit.h"
#include "winmodel/wininput.h"
#include "winmodel/winole.h"
#include "winmodel/winwindow.h"

namespace {

// The message that ends a capture taken on a button press.
constexpr wm::UINT kCancelCaptureMessage = 0x2B09;

// 1 while a component holds the capture taken on a button press.
int32_t captureTaken = 0;
// -1 after a double-click that a DblClick handler took, until the next press.
int16_t doubleClicked = 0;

// Builds the shift mask the handlers get: Shift 1, Ctrl 2, Alt 4, so Ctrl with Alt gives 6. The
// key flags of a mouse message carry no Alt bit, so Alt is read with GetKeyState, whose result is
// negative while the key is down.
int16_t MouseShift(uint32_t keyFlags) {
  return static_cast<int16_t>((keyFlags & wm::MK_SHIFT ? 1 : 0) |
                              (keyFlags & wm::MK_CONTROL ? 2 : 0) |
                              (wm::GetKeyState(wm::VK_MENU) < 0 ? 4 : 0));
}

// Answers whether this press took the capture (none was taken before).
bool TakeCapture(GuiComponent* component) {
  // The flag is shared by all components: a second button pressed during a capture leaves the
  // capture where it is and answers false.
  if (captureTaken) return false;
  wm::SetCapture(component->GetWindowHandle());
  captureTaken = 1;
  return true;
}

// The flag is cleared first because ReleaseCapture can send WM_CAPTURECHANGED before it returns,
// and code run from there should already see no capture.
void DropCapture() {
  captureTaken = 0;
  wm::ReleaseCapture();
}

}  // namespace

wm::HCURSOR CursorForPointer(int32_t pointer) {
  static constexpr uint16_t kShapes[] = {
      wm::IDC_ARROW,    wm::IDC_ARROW,    wm::IDC_CROSS,   wm::IDC_IBEAM,  wm::IDC_ARROW,
      wm::IDC_SIZEALL,  wm::IDC_SIZENESW, wm::IDC_SIZENS,  wm::IDC_SIZENWSE, wm::IDC_SIZEWE,
      wm::IDC_UPARROW,  wm::IDC_WAIT,     wm::IDC_NO,      wm::IDC_ARROW};
  // The range test keeps the index inside the 14 entries, and a pointer outside 1 to 13 becomes
  // the arrow. For example, 7 gives IDC_SIZENS and 11 gives IDC_WAIT.
  const uint16_t shape = pointer >= 1 && pointer <= 13 ? kShapes[pointer] : wm::IDC_ARROW;
  wm::HCURSOR cursor = wm::LoadCursorA(nullptr, wm::MakeIntResource(shape));
  return cursor ? cursor : wm::LoadCursorA(GetInstanceHandle(), wm::MakeIntResource(shape));
}

int32_t GuiComponent::SetMousePointer(int32_t pointer) {
  // A refused value, 0 included, leaves the present pointer in place.
  if (pointer < 1 || pointer > 13) return -1;
  mousePointer_ = pointer;
  return 0;
}

int32_t GuiComponent::SetOverridePointer(int32_t pointer) {
  if (!IsValidPointer(pointer)) return Refuse();
  overridePointer_ = pointer;
  return 0;
}

// Picks the pointer in a fixed order: the screen's, this component's override, the top owner's
// override, then the component's own. It answers 0 only when a point is given and there is no
// window or the point lies outside its client area, else -1.
int16_t GuiComponent::UpdateCursor(const wm::POINT* point) {
  if (point) {
    wm::RECT client{};
    // The point has to be in client coordinates. PtInRect leaves out the right and bottom edges,
    // so in a client area 100 wide x = 99 is inside and x = 100 is not.
    if (!nativeWindow_ || !wm::GetClientRect(nativeWindow_->Handle(), &client) ||
        !wm::PtInRect(&client, *point)) {
      return 0;
    }
  }
  ZwApplication* application = GetApplication();
  int32_t pointer = application ? application->GetScreen()->GetMousePointer() : 0;
  // A screen pointer of 0 means that no pointer is set for the whole application, so the
  // components decide.
  if (!pointer) {
    GuiComponent* top = TopOwnerComponent();
    // An override counts only while its component is enabled. A disabled component can still show
    // its top owner's override; failing that it gets 1, the arrow, and not its own pointer.
    if (overridePointer_ && GetEnabled()) {
      pointer = overridePointer_;
    } else if (top && top != this && top->GetOverridePointer() && top->GetEnabled()) {
      pointer = top->GetOverridePointer();
    } else {
      pointer = GetEnabled() ? mousePointer_ : 1;
    }
  }
  // When the choice comes out as 0 the current cursor stays, yet the answer is still -1.
  if (pointer) wm::SetCursor(CursorForPointer(pointer));
  return -1;
}

int16_t GuiComponent::OnSetCursor(intptr_t, intptr_t) { return UpdateCursor(nullptr); }

// A NULL function changes nothing and answers 0, so a handler once set cannot be removed this way.
// The three mouse setters further down do hand NULL on to Set.
intptr_t GuiComponent::SetDragDropHandler(DragDropFunction function, intptr_t context) {
  return function ? dragDrop_.Set(function, context) : 0;
}

intptr_t GuiComponent::SetDragOverHandler(DragOverFunction function, intptr_t context) {
  return function ? dragOver_.Set(function, context) : 0;
}

intptr_t GuiComponent::SetMouseDownHandler(MouseFunction function, intptr_t context) {
  return mouseDown_.Set(function, context);
}
intptr_t GuiComponent::SetMouseMoveHandler(MouseFunction function, intptr_t context) {
  return mouseMove_.Set(function, context);
}
intptr_t GuiComponent::SetMouseUpHandler(MouseFunction function, intptr_t context) {
  return mouseUp_.Set(function, context);
}

// Chooses the units of the coordinates a mouse handler gets: a component without an owner, or a
// Drawable, uses its own scale, and other components use their owner's.
const ZwScaleContainer* GuiComponent::MouseScale() {
  Component* owner = GetOwner();
  const bool own = !owner || IsA(Drawable::ClassDescriptor());
  return ScaleOf(own ? this : owner);
}

void GuiComponent::FireMouseDown(int16_t button, uint32_t keyFlags, int32_t x, int32_t y) {
  if (!mouseDown_.function) return;
  const ZwScaleContainer* scale = MouseScale();
  // The handler may destroy the component, so this call comes last and no member is read after it.
  // The same holds for the other Fire methods here.
  mouseDown_.function(GetSelf(), mouseDown_.context, button, MouseShift(keyFlags),
                      ToScaleX(scale, ClampPixel(x)), ToScaleY(scale, ClampPixel(y)));
}

void GuiComponent::FireMouseUp(int16_t button, uint32_t keyFlags, int32_t x, int32_t y) {
  if (!mouseUp_.function) return;
  const ZwScaleContainer* scale = MouseScale();
  mouseUp_.function(GetSelf(), mouseUp_.context, button, MouseShift(keyFlags),
                    ToScaleX(scale, ClampPixel(x)), ToScaleY(scale, ClampPixel(y)));
}

void GuiComponent::FireMouseMove(uint32_t keyFlags, int32_t x, int32_t y) {
  if (!mouseMove_.function) return;
  // A move reports every button held as one mask, left 1, right 2, middle 4: left and middle
  // together give 5. A press or release carries a single button's number instead.
  const int16_t buttons = static_cast<int16_t>((keyFlags & wm::MK_LBUTTON ? 1 : 0) |
                                               (keyFlags & wm::MK_MBUTTON ? 4 : 0) |
                                               (keyFlags & wm::MK_RBUTTON ? 2 : 0));
  const ZwScaleContainer* scale = MouseScale();
  mouseMove_.function(GetSelf(), mouseMove_.context, buttons, MouseShift(keyFlags),
                      ToScaleX(scale, ClampPixel(x)), ToScaleY(scale, ClampPixel(y)));
}

void GuiComponent::FireDragOver(GuiComponent* source, int32_t x, int32_t y, int16_t state) {
  // With a live event target the event is handed on whole, so the handler, enabled state and scale
  // that count are the target's.
  if (GuiComponent* target = eventTarget_.Get()) {
    target->FireDragOver(source, x, y, state);
    return;
  }
  if (!dragOver_.function || !GetEnabled()) return;
  // Unlike MouseScale, this takes the owner's scale even for a Drawable.
  const ZwScaleContainer* scale = ScaleOf(GetOwner() ? GetOwner() : this);
  dragOver_.function(GetSelf(), dragOver_.context, source ? source->GetSelf() : nullptr,
                     ToScaleX(scale, ClampPixel(x)), ToScaleY(scale, ClampPixel(y)),
                     state);
}

void GuiComponent::FireDragDrop(GuiComponent* source, int32_t x, int32_t y) {
  if (GuiComponent* target = eventTarget_.Get()) {
    target->FireDragDrop(source, x, y);
    return;
  }
  if (!dragDrop_.function || !GetEnabled()) return;
  const ZwScaleContainer* scale = ScaleOf(GetOwner() ? GetOwner() : this);
  dragDrop_.function(GetSelf(), dragDrop_.context, source ? source->GetSelf() : nullptr,
                     ToScaleX(scale, ClampPixel(x)), ToScaleY(scale, ClampPixel(y)));
}

// A press takes the capture and fires MouseDown. A release fires MouseUp, gives the capture back
// once no button is down, and then fires Click if the release still counts as one.
void GuiComponent::OnMouseButton(int16_t up, int16_t button, uint32_t keyFlags, int32_t x,
                                 int32_t y) {
  GuiComponent* receiver = EventReceiver();
  // The target expects positions in its own frame, so the component's offset is added: x = 5 with
  // pixelLeft_ = 40 is reported as 45. The click test further down keeps using the plain x and y.
  const int32_t eventX = eventTarget_.Alive() ? x + pixelLeft_ : x;
  const int32_t eventY = eventTarget_.Alive() ? y + pixelTop_ : y;
  // Set up before a handler runs, since the handler may delete this component; members are read
  // afterwards only if the watch is still alive.
  const ComponentWatch self(this);
  if (!up) {
    const bool took = TakeCapture(this);
    receiver->FireMouseDown(button, keyFlags, eventX, eventY);
    doubleClicked = 0;
    // The handler destroyed the component: nothing holds the capture now,
    // and the next press takes it.
    if (took && !self.Alive()) DropCapture();
    return;
  }
  receiver->FireMouseUp(button, keyFlags, eventX, eventY);
  // Without a recorded capture the press did not start here, or the capture was cancelled
  // meanwhile. The release has been reported, but it is no click.
  if (!captureTaken) return;
  // The key flags of a release name the buttons still down, so the capture lasts until the last
  // one is up. This comes before the Alive test so that a component deleted by its handler does
  // not leave the flag set.
  if (!(keyFlags & (wm::MK_LBUTTON | wm::MK_RBUTTON | wm::MK_MBUTTON))) DropCapture();
  if (!self.Alive()) return;  // the handler destroyed the component
  // A press that is dragged off the component and released outside gives MouseUp but no Click.
  if ((button == 1 || button == 2 || button == 4) && !doubleClicked &&
      PointInBounds(0, 0, pixelWidth_, pixelHeight_, x, y) && GetEnabled()) {
    FireClick();
  }
}

void GuiComponent::OnDoubleClick(intptr_t, intptr_t, intptr_t) {
  const ComponentWatch self(this);
  if (dblClick_.function) {
    // Windows sends the double-click in place of the second press, so the next event is that
    // press's release. The mark keeps OnMouseButton from firing Click for it; without a handler
    // the release counts as a second click.
    doubleClicked = -1;
    dblClick_.function(GetSelf(), dblClick_.context);
  }
  // The release that follows is handled like any other, so the capture is needed here as after a
  // plain press.
  if (self.Alive()) TakeCapture(this);
}

void GuiComponent::OnMouseMove(uint32_t keyFlags, int32_t x, int32_t y) {
  FireMouseMove(keyFlags, x, y);
}

void GuiComponent::EraseBackground(const wm::HDC* holder) {
  wm::HWND window = GetWindowHandle();
  if (!window || !holder) return;
  wm::RECT client{};
  wm::GetClientRect(window, &client);
  wm::FillRect(*holder, &client, LookupColorBrush(backColor_));
}

void GuiComponent::RepaintWindowless(intptr_t, intptr_t) {
  if (IsWindowless()) Refresh();
}

wm::LRESULT GuiComponent::OnCancelCapture(wm::HWND, wm::UINT message, wm::WPARAM, wm::LPARAM) {
  if (message == kCancelCaptureMessage) DropCapture();
  return 0;
}

int32_t GuiComponent::SetDragMode(int32_t mode) {
  // Setting the present mode again succeeds before the validity test is reached.
  if (mode == dragMode_) return 0;
  if (!IsValidDragMode(mode)) return Refuse();
  dragMode_ = mode;
  return 0;
}

void GuiComponent::Drag(int16_t action) {
  if (!IsValidDragAction(action)) return;
  if (nativeWindow_) {
    nativeWindow_->DragAction(action);
    return;
  }
  // A component without a window cannot run the drag itself, so its nearest ancestor with a window
  // does. If no component is registered for that window, the action is dropped.
  ZwNativeWindow* ancestor = FindWindowedAncestor();
  if (!ancestor) return;
  GuiComponent* holder = FindComponentByHwnd(ancestor->Handle());
  if (!holder) return;
  // Recorded before the action starts, so the ancestor's component already knows which component
  // is being dragged.
  holder->SetDragValueA(this);
  ancestor->DragAction(action);
}

int32_t GuiComponent::SetDropHighlight(int16_t value) {
  dropHighlight_ = value;
  return 0;
}
int32_t GuiComponent::SetDragActive(int16_t value) {
  dragActive_ = value;
  return 0;
}
int32_t GuiComponent::SetDragButton(int16_t value) {
  dragButton_ = value;
  return 0;
}
int32_t GuiComponent::SetDragCancelled(int16_t value) {
  dragCancelled_ = value;
  return 0;
}
int32_t GuiComponent::SetDragEnded(int16_t value) {
  dragEnded_ = value;
  return 0;
}

int32_t GuiComponent::GetGrabPoint(int32_t* point) const {
  point[0] = grabX_;
  point[1] = grabY_;
  return 0;
}

int32_t GuiComponent::SetGrabPoint(int16_t x, int16_t y) {
  grabX_ = x;
  grabY_ = y;
  return 0;
}

int32_t GuiComponent::GetDragRect(int32_t* rect) const {
  for (int i = 0; i < 4; ++i) rect[i] = dragRect_[i];
  return 0;
}

// The arguments come as left, right, top, bottom but are stored as left, top, right, bottom, the
// order GetDragRect hands out: SetDragRect(1, 3, 2, 4) is kept as 1, 2, 3, 4.
int32_t GuiComponent::SetDragRect(int16_t left, int16_t right, int16_t top, int16_t bottom) {
  dragRect_[0] = left;
  dragRect_[1] = top;
  dragRect_[2] = right;
  dragRect_[3] = bottom;
  return 0;
}

int32_t GuiComponent::SetDragValueA(GuiComponent* value) {
  dragValueA_.Watch(value);
  return 0;
}

int32_t GuiComponent::SetDragValueB(GuiComponent* value) {
  dragValueB_.Watch(value);
  return 0;
}
