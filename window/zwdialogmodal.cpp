// A dialog's button presses and its modal state in the application.
#include "window/zwapplication.h"
#include "window/zwdialog.h"

// Puts this run at the head of the dialog's chain and keeps the former innermost run in outer_, so
// runs must end in the reverse order of their start.
ZwDialog::ModalRun::ModalRun(ZwDialog* dialog)
    : dialog_(dialog), outer_(dialog->run_), pressed_(dialog->pressedButton_) {
  dialog->run_ = this;
}

ZwDialog::ModalRun::~ModalRun() {
  // A deleted dialog has no chain left to restore.
  if (GuiComponent* dialog = dialog_.Get()) static_cast<ZwDialog*>(dialog)->run_ = outer_;
}

void ZwDialog::SetPressedButton(int16_t button) {
  pressedButton_ = button;
  // Nested runs each keep their own copy, so all of them must learn the button.
  for (ModalRun* run = run_; run; run = run->outer_) run->pressed_ = button;
}

void ZwDialog::ButtonPressed(int16_t button) {
  SetPressedButton(button);
  // Fetched before the handler, which may delete the dialog; after the handler only this local is
  // used.
  ZwApplication* application = GetApplication();
  if (button >= 1 && button <= 4) {
    const EventHandler<ButtonFunction>& handler = ButtonAt(button).handler;
    if (handler.function) handler.function(this, handler.context);
  }
  if (application) application->EndModalLoop();
}

int16_t ZwDialog::RunModal() {
  const ModalRun run(this);
  SetPressedButton(0);
  if (ZwApplication* application = GetApplication()) application->RunModalLoop();
  // Read from the run, since pressedButton_ may have gone with the dialog.
  return run.Pressed();
}

void ZwDialog::BeginModal(wm::HWND dialogWindow) {
  ZwApplication* application = GetApplication();
  if (!application) return;
  GuiComponent* owner = OwnerComponent();
  switch (modality_) {
    // Modality 0 with a dialog window calls CancelReenable instead of disabling windows; without
    // one it is treated as 3. Values 4 and 5 reach the default.
    case 0:
      if (dialogWindow) {
        application->CancelReenable(1);
        return;
      }
      [[fallthrough]];
    case 3:
      application->DisableAllForModal(owner ? owner->GetTopOwner() : nullptr);
      return;
    case 1:
    case 2:
      application->DisableForModal(owner ? owner->GetWindowHandle() : nullptr, 0, nullptr);
      return;
    default:
      return;
  }
}

void ZwDialog::EndModal() {
  if (ZwApplication* application = GetApplication()) application->ReenableAfterModal();
}
