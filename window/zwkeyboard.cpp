// Events, focus, tab order and keys of a GuiComponent.
#include "foundation/zustrutil.h"
#include "platform/codepage.h"
#include "window/zwapplication.h"
#include "window/zwcontainer.h"
#include "window/zwguicomponent.h"
#include "window/zwnativewindow.h"
#include "window/zwscreen.h"
#include "winmodel/wininput.h"

namespace {

// The focus-change message posted to the window of the component that held
// the focus in the top owner; lParam is the component that gains it.
constexpr wm::UINT kFocusChangeMessage = wm::WM_USER + 89;

// Set when a dialog is destroyed; swallows the next GotFocus event.
int16_t suppressNextGotFocus = 0;

// GetKeyState sets the high bit while the key is down, which makes its signed result negative.
bool IsDown(int32_t key) { return wm::GetKeyState(key) < 0; }

// The shift state of key events: 1 Shift, 2 Ctrl, 4 Alt.
int16_t KeyboardShift() {
  return static_cast<int16_t>((IsDown(wm::VK_SHIFT) ? 1 : 0) | (IsDown(wm::VK_CONTROL) ? 2 : 0) |
                              (IsDown(wm::VK_MENU) ? 4 : 0));
}

// The characters that can navigate: Tab, Enter and Esc.
bool IsNavigationCharacter(int32_t character) {
  // Virtual key codes can be compared with characters here because these three have the same
  // values as the control characters 9, 13 and 27.
  return character == wm::VK_TAB || character == wm::VK_RETURN || character == wm::VK_ESCAPE;
}

bool IsHelpKey(int32_t key) { return key == wm::VK_F1 || key == wm::VK_HELP; }

// The group neighbour in the top owner, NULL when there is none but the
// component itself.
GuiComponent* GroupNeighbour(GuiComponent* component, bool next) {
  GuiComponent* top = component->TopOwnerComponent();
  if (!top) return nullptr;
  GuiComponent* found = next ? top->NextInGroup(component) : top->PreviousInGroup(component);
  return found == component ? nullptr : found;
}

}  // namespace

// The flag is shared by all components: whichever one next reaches the event in OnSetFocus uses it
// up.
void ZwSuppressNextGotFocus() { suppressNextGotFocus = -1; }

intptr_t GuiComponent::SetClickHandler(ClickFunction function, intptr_t context) {
  return click_.Set(function, context);
}
intptr_t GuiComponent::SetDblClickHandler(ClickFunction function, intptr_t context) {
  return dblClick_.Set(function, context);
}
intptr_t GuiComponent::SetNotifyHandler(ClickFunction function, intptr_t context) {
  return notify_.Set(function, context);
}
intptr_t GuiComponent::SetGotFocusHandler(ClickFunction function, intptr_t context) {
  return gotFocus_.Set(function, context);
}
intptr_t GuiComponent::SetLostFocusHandler(ClickFunction function, intptr_t context) {
  return lostFocus_.Set(function, context);
}
intptr_t GuiComponent::SetKeyPressHandler(KeyPressFunction function, intptr_t context) {
  return keyPress_.Set(function, context);
}
intptr_t GuiComponent::SetKeyDownHandler(KeyFunction function, intptr_t context) {
  return keyDown_.Set(function, context);
}
intptr_t GuiComponent::SetKeyUpHandler(KeyFunction function, intptr_t context) {
  return keyUp_.Set(function, context);
}

void GuiComponent::FireClick() {
  // Nothing of the component is touched after the handler returns, so a handler that destroys it
  // needs no ComponentWatch here, unlike in FireGotFocus.
  if (click_.function) click_.function(GetSelf(), click_.context);
}

void GuiComponent::FireDblClick() {
  if (dblClick_.function) dblClick_.function(GetSelf(), dblClick_.context);
}

void GuiComponent::FireNotify() {
  if (notify_.function) notify_.function(GetSelf(), notify_.context);
}

void GuiComponent::FireGotFocus() {
  // The owner is told first, even when there is no handler or the guard holds the event back.
  if (Container* owner = OwnerContainer()) owner->ChildGotFocus(-1);
  if (!gotFocus_.function || gotFocusGuard_) return;
  const ComponentWatch self(this);
  // The guard stops the event from nesting when the handler moves the focus about. It is cleared
  // only if the component outlived the handler, since it is a member.
  gotFocusGuard_ = -1;
  gotFocus_.function(GetSelf(), gotFocus_.context);
  if (self.Alive()) gotFocusGuard_ = 0;
}

void GuiComponent::FireLostFocus() {
  if (!lostFocus_.function || lostFocusGuard_) return;
  const ComponentWatch self(this);
  // This guard is separate from the GotFocus one, so a LostFocus handler can still bring about a
  // GotFocus event on the same component.
  lostFocusGuard_ = -1;
  lostFocus_.function(GetSelf(), lostFocus_.context);
  if (self.Alive()) lostFocusGuard_ = 0;
}

void GuiComponent::FireKeyDown(int32_t* key, int16_t shift) {
  if (keyDown_.function) keyDown_.function(GetSelf(), keyDown_.context, key, shift);
}

void GuiComponent::FireKeyUp(int32_t* key, int16_t shift) {
  if (keyUp_.function) keyUp_.function(GetSelf(), keyUp_.context, key, shift);
}

void GuiComponent::FireKeyPress(int32_t* character) {
  if (keyPress_.function) keyPress_.function(GetSelf(), keyPress_.context, character);
}

void GuiComponent::SetFocus() {
  if (nativeWindow_) nativeWindow_->Focus();
}

int32_t GuiComponent::GetTabIndex() {
  GuiComponent* top = TopOwnerComponent();
  return top ? top->TabListIndex(this) : -1;
}

int32_t GuiComponent::SetTabIndex(int16_t index) {
  if (index < 0) return Refuse();
  if (GuiComponent* top = TopOwnerComponent()) {
    const int16_t count = top->ControlsCollection();
    // An index past the end means the last place: with 5 controls, 9 becomes 4. Without a top
    // owner nothing moves and the result is still 0.
    if (index >= count) index = static_cast<int16_t>(count - 1);
    top->MoveInTabList(index, this);
  }
  return 0;
}

int32_t GuiComponent::SetTabCandidate(int16_t flag) {
  tabCandidate_ = flag;
  return 0;
}

int32_t GuiComponent::OnFocusFrom(ZwNativeWindow* /*previous*/) { return 0; }

int16_t GuiComponent::ClickWindow(intptr_t /*ignored*/) {
  if (!nativeWindow_) return 0;
  const ComponentWatch self(this);
  // Send returns only after the press has been handled, so the release always follows it.
  nativeWindow_->Send(wm::WM_LBUTTONDOWN, 0, 0);
  if (self.Alive()) nativeWindow_->Send(wm::WM_LBUTTONUP, 0, 0);  // the press may destroy it
  return -1;
}

int16_t GuiComponent::MatchesMnemonic(const wm::MSG* message) {
  if (!message || !GetVisible() || !GetEnabled()) return 0;
  // The initialiser zeroes the rest of the buffer, which ends the string after the encoded
  // character. For 's' the pattern is "&s", looked up anywhere in the caption; a character that
  // cannot be encoded matches nothing.
  char pattern[8] = "&";
  if (CodePageEncode(static_cast<unsigned>(message->wParam), pattern + 1) <= 0) return 0;
  return ZuStrIStr(caption_.Text(), pattern) ? -1 : 0;
}

int16_t GuiComponent::IsNavigationKey(int32_t key, int16_t shift) {
  // Drops the extra bit 8 that OnChar sets, so 9 counts as plain Shift, just as in a key event.
  shift &= 7;
  // A component without an owner is judged by its own default and cancel buttons.
  Component* reference = GetOwner() ? GetOwner() : this;
  Container* container = AsContainer(reference);
  switch (key) {
    case wm::VK_RETURN:
      return container && container->HasDefaultButton() && shift == 0 ? -1 : 0;
    case wm::VK_ESCAPE:
      return container && container->HasCancelButton() && shift == 0 ? -1 : 0;
    case wm::VK_TAB: {
      GuiComponent* top = TopOwnerComponent();
      // Only Tab alone or with Shift looks for a stop; Ctrl+Tab (2) leaves it NULL. A component
      // that is its own next stop gets Tab as an ordinary key.
      GuiComponent* stop = nullptr;
      if (top && shift == 1) stop = top->PreviousTabStop(this);
      if (top && shift == 0) stop = top->NextTabStop(this, 0);
      return stop && stop != this ? -1 : 0;
    }
    case wm::VK_LEFT:
    case wm::VK_UP:
      return GroupNeighbour(this, false) ? -1 : 0;
    case wm::VK_RIGHT:
    case wm::VK_DOWN:
      return GroupNeighbour(this, true) ? -1 : 0;
    default:
      return 0;
  }
}

// Carries out the key, -1 when it was used. It does not repeat the tests of IsNavigationKey, so
// OnKey asks that first for all but the help keys.
int16_t GuiComponent::ProcessNavigationKey(int32_t key) {
  switch (key) {
    case wm::VK_RETURN:
    case wm::VK_ESCAPE: {
      Container* owner = OwnerContainer();
      if (!owner) return 0;
      if (key == wm::VK_RETURN) {
        owner->PressDefaultButton();
      } else {
        owner->PressCancelButton();
      }
      return -1;
    }
    case wm::VK_TAB: {
      GuiComponent* top = TopOwnerComponent();
      if (!top) return 0;
      GuiComponent* stop =
          IsDown(wm::VK_SHIFT) ? top->PreviousTabStop(this) : top->NextTabStop(this, 0);
      if (!stop) return 0;
      stop->SetFocus();
      // The focus is set even when the search comes back to this component, but then the key does
      // not count as used.
      return stop == this ? 0 : -1;
    }
    case wm::VK_LEFT:
    case wm::VK_UP:
    case wm::VK_RIGHT:
    case wm::VK_DOWN:
      if (GuiComponent* neighbour =
              GroupNeighbour(this, key == wm::VK_RIGHT || key == wm::VK_DOWN)) {
        neighbour->SetFocus();
      }
      // An arrow key counts as used even when the group has no neighbour to move to.
      return -1;
    case wm::VK_F1:
    case wm::VK_HELP:
      ShowHelp();
      return -1;
    default:
      return 0;
  }
}

void GuiComponent::OnKey(int16_t up, int32_t* key, uint32_t /*keyFlags*/) {
  const int16_t shift = KeyboardShift();
  const bool navigation = IsNavigationKey(*key, shift) != 0;
  if (!up) {
    if (navigation) {
      ProcessNavigationKey(*key);
      // The key is left nonzero and no KeyDown event is raised; the character that follows it is
      // dealt with in OnChar.
      return;
    }
    // Help keys are not navigation keys, so after the help is shown the KeyDown event still fires.
    if (IsHelpKey(*key)) ProcessNavigationKey(*key);
    // The handler works on a copy, and only a 0 is passed back, to cancel the key. If it changes
    // 65 to 66, the caller still sees 65.
    int32_t code = *key;
    FireKeyDown(&code, shift);
    if (code == 0) *key = 0;
    return;
  }
  // Tab never raises KeyUp, even where it was no navigation key: Ctrl+Tab gives a KeyDown without
  // a KeyUp.
  if (navigation || *key == wm::VK_TAB) return;
  int32_t code = *key;
  FireKeyUp(&code, shift);
  if (code == 0) *key = 0;
}

void GuiComponent::OnChar(int32_t* character, uint32_t keyFlags) {
  const int16_t shift = static_cast<int16_t>(
      ((IsDown(wm::VK_SHIFT) || (wm::GetKeyState(wm::VK_CAPITAL) & 1)) ? 1 : 0) |
      (IsDown(wm::VK_CONTROL) ? 2 : 0) | (IsDown(wm::VK_MENU) ? 4 : 0) | 8);
  // OnKey has already acted on the press, so the character is zeroed to keep it from being handled
  // a second time.
  if (IsNavigationCharacter(*character) && IsNavigationKey(*character, shift)) {
    *character = 0;
    return;
  }
  // Characters typed with Alt held raise no KeyPress. Here the handler gets the caller's own
  // variable, so any change it makes reaches the caller.
  if (!(keyFlags & wm::KF_ALTDOWN)) FireKeyPress(character);
}

void GuiComponent::OnSetFocus(ZwNativeWindow* previous) {
  Component* top = GetTopOwner();
  if (!top) return;
  Container* container = AsContainer(top);
  GuiComponent* focus = container ? container->GetFocusComponent() : nullptr;
  if (focus && focus != this && focus->GetNativeWindow()) {
    // Posted rather than sent, so the component losing the focus handles it after this method has
    // finished.
    wm::PostMessageA(focus->GetNativeWindow()->Handle(), kFocusChangeMessage, 0,
                     reinterpret_cast<wm::LPARAM>(this));
  }
  ZwApplication* application = GetApplication();
  // Has to be read before SetFocusComponent below records this component as the focus.
  const bool wasFocus = focus == this;
  GuiComponent* previousComponent = FindComponentOfWrapper(previous);
  const bool fromSameApplication =
      previousComponent && previousComponent->GetApplication() == application;
  const bool activeForm = application && application->GetScreen() &&
                          application->GetScreen()->GetActiveForm() == top;
  if (container) container->SetFocusComponent(this);
  // The event is held back in one case only: the active form's remembered focus comes back from
  // outside the application, as when the user switches back from another program.
  if (fromSameApplication || !activeForm || !wasFocus) {
    if (suppressNextGotFocus) {
      suppressNextGotFocus = 0;
    } else {
      const ComponentWatch self(this);
      FireGotFocus();
      if (!self.Alive()) return;  // the handler destroyed the component
    }
  }
  OnFocusFrom(nativeWindow_);
}

void GuiComponent::OnKillFocus(ZwNativeWindow* next) {
  GuiComponent* other = FindComponentOfWrapper(next);
  Component* top = GetTopOwner();
  // The event needs a component of the same application and top owner on the receiving side, so
  // switching to another program or form raises no LostFocus here.
  if (!other || !top || other->GetApplication() != GetApplication() ||
      other->GetTopOwner() != top) {
    return;
  }
  // A top-level component with children raises none either when the focus moves on.
  if (!GetOwner() && ChildCount() > 0) return;
  FireLostFocus();
}
