/*
 * Runs an input dialog through a native wrapper that exists only while the dialog does. Show
 * creates and registers the wrapper and runs it; the dialog ends either from the native side,
 * which calls ForgetNativeDialog, or from the box, which detaches the wrapper first. onScreen_ and
 * nativeDialog_ are separate because a button takes the box off the screen before its wrapper is
 * gone.
 */
#include "window/zwselectionbox.h"

#include "foundation/zuclass.h"
#include "window/zwapplication.h"
#include "window/zwchecks.h"
#include "window/zwnativedialog.h"
#include "winmodel/winwindow.h"

ZwSelectionBox::ZwSelectionBox(const char* title, GuiComponent* owner, int32_t style,
                               int32_t modality, int32_t buttonSet)
    : ZwDialog(title, owner) {
  StoreStyleValue(style);
  StoreModality(modality);
  ApplyClassDefaults(ClassDescriptor());
  // The set is a bit mask: 3 shows buttons 1 and 2.
  if (buttonSet & 1) ShowButton1();
  if (buttonSet & 2) ShowButton2();
  if (buttonSet & 4) ShowButton3();
}

ZwSelectionBox::~ZwSelectionBox() {
  RunDestroyListeners();
  Hide();
  // Deleted by the handler of OK or Cancel, the box is off the screen while
  // its dialog ends.
  if (nativeDialog_) DetachNativeDialog();
}

ZuClassDescriptor* ZwSelectionBox::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZwSelectionBox", &ZwDialog::ClassDescriptor);
}

ZuClassDescriptor* ZwSelectionBox::GetClassDescriptor() const { return ClassDescriptor(); }

void ZwSelectionBox::Show() {
  if (onScreen_) return;
  ZwNativeWindow* ownerWindow = FindWindowedAncestor();
  SetPressedButton(0);
  nativeDialog_ = new ZwNativeDialog(ownerWindow, IsModal() ? 1 : 0);
  RegisterComponentWindow(nativeDialog_, this);
  // Set before Run, as a modal Run returns only after the dialog has ended and would otherwise
  // leave an ended dialog marked as shown.
  onScreen_ = -1;
  // A modal dialog has ended, and its wrapper is gone, when Run returns.
  nativeDialog_->Run();
}

void ZwSelectionBox::Hide() {
  if (!onScreen_ || !nativeDialog_) return;
  // The window's end deletes the wrapper.
  wm::DestroyWindow(DetachNativeDialog()->Handle());
  // Reported last, with onScreen_ already 0, so a Hide called from the handler returns at once.
  ButtonPressed(2);
}

ZwNativeDialog* ZwSelectionBox::DetachNativeDialog() {
  ZwNativeDialog* dialog = nativeDialog_;
  UnregisterComponentWindow(dialog);
  EndModal();
  onScreen_ = 0;
  nativeDialog_ = nullptr;
  return dialog;
}

// For a window that ends by itself: unlike DetachNativeDialog, it neither unregisters the wrapper
// nor ends the modal state.
void ZwSelectionBox::ForgetNativeDialog() {
  onScreen_ = 0;
  nativeDialog_ = nullptr;
}

const char* ZwSelectionBox::GetButton4Caption() const { return nullptr; }

int32_t ZwSelectionBox::SetButton4Caption(const char* /*caption*/) { return Refuse(); }

int16_t ZwSelectionBox::RunModal() {
  // Created before Show because a handler may delete the box during the dialog; the answer is then
  // read from run, not from the box.
  const ModalRun run(this);
  if (!onScreen_) Show();
  if (run.DialogAlive() && run.Pressed() == 0) {
    if (ZwApplication* application = GetApplication()) application->RunModalLoop();
  }
  return run.Pressed();
}

int16_t ZwSelectionBox::IsValidStyle(int32_t style) const {
  return style >= 0 && style <= 4 ? -1 : 0;
}

const char* ZwSelectionBox::GetResultText() const { return resultText_.Text(); }

int32_t ZwSelectionBox::SetPrompt(const char* prompt) {
  if (!IsNonNull(prompt)) return Refuse();
  prompt_.AssignCStr(prompt);
  return 0;
}

int32_t ZwSelectionBox::SetDefaultText(const char* text) {
  if (!IsNonNull(text)) return Refuse();
  defaultText_.AssignCStr(text);
  return 0;
}
