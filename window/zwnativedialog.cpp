/*
 * Runs the input dialog from a resource template and links it to its ZwSelectionBox. Run leaves
 * the wrapper pending because no window exists yet; NativeDialogProc binds it to the first unknown
 * window that sends a message and finds it by handle from then on. Start, command and destroy
 * messages go to the wrapper's handlers, which look the box up through the component registration
 * each time. The wrapper ends itself in OnDestroy, so nobody else may delete it once its window
 * exists.
 */
#include "window/zwnativedialog.h"

#include "window/zwgdifont.h"
#include "window/zwscale.h"
#include "window/zwselectionbox.h"
#include "winmodel/windialog.h"
#include "winmodel/windialog_template.h"
#include "winmodel/winwindow.h"

namespace {

// The edit line is read into 255 bytes with its terminator.
constexpr int32_t kInputBufferBytes = 255;

wm::HWND activeModelessDialog = nullptr;

// The input dialog registered for the wrapper; NULL when there is none.
ZwSelectionBox* BoxOf(ZwNativeWindow* wrapper) {
  GuiComponent* component = FindComponentOfWrapper(wrapper);
  // The class test is what makes the cast below valid, as other kinds of component can be
  // registered for a wrapper.
  if (!component || !component->IsA(ZwSelectionBox::ClassDescriptor())) return nullptr;
  return static_cast<ZwSelectionBox*>(component);
}

// Gives the control the box's font, when it has one, and the text.
void FillControl(wm::HWND dialog, int32_t id, const GuiComponent& box, const char* text) {
  wm::HWND control = wm::GetDlgItem(dialog, id);
  if (const GdiFont* font = box.GetGdiFont())
    wm::SendMessageA(control, wm::WM_SETFONT, reinterpret_cast<wm::WPARAM>(font->Handle()), 0);
  wm::SetWindowTextA(control, text);
}

// Centred on the screen while left and top are both the default, else at
// the box's pixel left and top.
void Place(wm::HWND dialog, const ZwSelectionBox& box) {
  int32_t x = box.GetPixelLeft(), y = box.GetPixelTop();
  // One position set by the user is enough to use both from the box. When centring, a 400 pixel
  // wide dialog on a 1920 pixel screen gets x = (1920 - 400) / 2 = 760.
  if (box.LeftIsDefault() && box.TopIsDefault()) {
    wm::RECT rect{};
    wm::GetWindowRect(dialog, &rect);
    x = (ToPixelsX(nullptr, ScreenWidthTwips()) - (rect.right - rect.left)) / 2;
    y = (ToPixelsY(nullptr, ScreenHeightTwips()) - (rect.bottom - rect.top)) / 2;
  }
  wm::SetWindowPos(dialog, wm::HWND_TOP, x, y, 0, 0,
                   wm::SWP_NOSIZE | wm::SWP_NOZORDER | wm::SWP_NOREDRAW);
}

}  // namespace

wm::LRESULT ZwNativeDialog::ForwardMessage(wm::HWND window, wm::UINT message, wm::WPARAM wParam,
                                           wm::LPARAM /*lParam*/) {
  return OnCommand(window, message, wParam);
}

intptr_t ZwNativeDialog::Run() {
  // Has to come before the dialog is made, because its first messages arrive while the creating
  // call is still running.
  Attach(nullptr);
  const wm::LPCSTR dialogTemplate = wm::MakeIntResource(wm::InputDialogTemplateId);
  wm::HWND ownerWindow = owner_ ? owner_->Handle() : nullptr;
  if (modal_) {
    // By the time this returns, OnDestroy has deleted the wrapper, so the result is passed
    // straight back and no member is used.
    return wm::DialogBoxParamA(GetInstanceHandle(), dialogTemplate, ownerWindow,
                               NativeDialogProc, 0);
  }
  return reinterpret_cast<intptr_t>(wm::CreateDialogParamA(
      GetInstanceHandle(), dialogTemplate, ownerWindow, NativeDialogProc, 0));
}

int32_t ZwNativeDialog::OnInitDialog(wm::HWND window) {
  ZwSelectionBox* box = BoxOf(this);
  if (!box) return 0;
  box->BeginModal(window);
  Place(window, *box);
  wm::SetWindowTextA(window, box->GetCaption());
  FillControl(window, wm::InputDialogPromptId, *box, box->Prompt());
  FillControl(window, wm::InputDialogEditId, *box, box->DefaultText());
  const struct {
    int32_t id;
    int16_t shown;
    const char* caption;
  } buttons[] = {{wm::IDOK, box->IsButton1Shown(), box->GetButton1Caption()},
                 {wm::IDCANCEL, box->IsButton2Shown(), box->GetButton2Caption()},
                 {wm::InputDialogHelpId, box->IsButton3Shown(), box->GetButton3Caption()}};
  for (const auto& button : buttons) {
    if (button.shown) {
      FillControl(window, button.id, *box, button.caption);
    } else {
      wm::ShowWindow(wm::GetDlgItem(window, button.id), wm::SW_HIDE);
    }
  }
  // Answering 1 to WM_INITDIALOG lets the system give the focus to the first control.
  return 1;
}

// EndDialog only marks a modal dialog as finished, and the window goes later. DestroyWindow sends
// WM_DESTROY at once, so a modeless wrapper is already deleted when this returns and callers may
// only answer a constant.
void ZwNativeDialog::Finish(wm::HWND window, intptr_t result) {
  if (modal_) {
    wm::EndDialog(window, result);
  } else {
    // The window's end deletes the wrapper.
    wm::DestroyWindow(window);
  }
}

int32_t ZwNativeDialog::OnOk(wm::HWND window) {
  if (ZwSelectionBox* box = BoxOf(this)) {
    char text[kInputBufferBytes];
    wm::GetDlgItemTextA(window, wm::InputDialogEditId, text, kInputBufferBytes);
    // The text is taken while the edit control still exists and before ButtonPressed, so the
    // button's handler finds the result in place. Longer input is cut at 254 characters.
    box->TakeResultText(text);
    box->MarkOffScreen();
    box->ButtonPressed(1);
  }
  Finish(window, wm::IDOK);
  return 1;
}

int32_t ZwNativeDialog::OnCancel(wm::HWND window) {
  // No text is taken here, so cancelling leaves the box's result text as it was.
  if (ZwSelectionBox* box = BoxOf(this)) {
    box->MarkOffScreen();
    box->ButtonPressed(2);
  }
  Finish(window, wm::IDCANCEL);
  return 1;
}

int32_t ZwNativeDialog::OnCommand(wm::HWND /*window*/, wm::UINT /*message*/, wm::WPARAM wParam) {
  // The low word of wParam is the control id and the high word the notification code. Messages
  // from other controls, such as the edit line, are answered with 1 and otherwise ignored.
  if ((wParam & 0xFFFF) == static_cast<wm::WPARAM>(wm::InputDialogHelpId)) {
    if (ZwSelectionBox* box = BoxOf(this)) box->ButtonPressed(3);
  }
  return 1;
}

int32_t ZwNativeDialog::OnDestroy(wm::HWND window) {
  // The box is found through the registration, so it has to be looked up and told before that
  // registration is removed.
  if (ZwSelectionBox* box = BoxOf(this)) {
    box->EndModal();
    UnregisterComponentWindow(this);
    box->ForgetNativeDialog();
  }
  // A destroyed window is no longer the active one.
  if (activeModelessDialog == window) activeModelessDialog = nullptr;
  // Takes the handle out of the window map, so a later message cannot find the wrapper deleted on
  // the next line.
  WindowGone();
  delete this;
  return 1;
}

wm::LONG_PTR NativeDialogProc(wm::HWND window, wm::UINT message, wm::WPARAM wParam,
                              wm::LPARAM lParam) {
  ZwNativeWindow* wrapper = FindNativeWindow(window);
  if (!wrapper && window) {
    // Attach clears the pending slot, so only one window can claim the waiting wrapper.
    if (ZwNativeWindow* pending = PendingNativeWindow()) {
      pending->Attach(window);
      wrapper = pending;
    }
  }
  auto* dialog = dynamic_cast<ZwNativeDialog*>(wrapper);
  // Answering 0 tells the system that the message was not handled; this also covers windows whose
  // wrapper is of another class.
  if (!dialog) return 0;
  switch (message) {
    case wm::WM_DESTROY:
      return dialog->OnDestroy(window) ? 1 : 0;
    case wm::WM_ACTIVATE:
      // wParam is 0 when the window loses activation. The 0 answered below leaves the default
      // handling in force.
      if (!dialog->IsModal()) activeModelessDialog = wParam ? window : nullptr;
      return 0;
    case wm::WM_INITDIALOG:
      if (!dialog->IsModal()) activeModelessDialog = window;
      return dialog->OnInitDialog(window) ? 1 : 0;
    case wm::WM_COMMAND:
      // The whole wParam is compared, so only notification code 0, a button click, counts as OK or
      // Cancel. Other codes go on to ForwardMessage.
      if (wParam == static_cast<wm::WPARAM>(wm::IDOK)) return dialog->OnOk(window);
      if (wParam == static_cast<wm::WPARAM>(wm::IDCANCEL)) return dialog->OnCancel(window);
      return dialog->ForwardMessage(window, message, wParam, lParam) ? 1 : 0;
    default:
      return 0;
  }
}

wm::HWND ActiveModelessDialog() { return activeModelessDialog; }
