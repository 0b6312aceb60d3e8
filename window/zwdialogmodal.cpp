// A dialog's button presses and its modal state in the application.
#include "window/zwapplication.h"
#include "window/zwdialog.h"

void ZwDialog::ButtonPressed(int16_t button) {
  pressedButton_ = button;
  if (button >= 1 && button <= 4) {
    const EventHandler<ButtonFunction>& handler = ButtonAt(button).handler;
    if (handler.function) handler.function(this, handler.context);
  }
  if (ZwApplication* application = GetApplication()) application->EndModalLoop();
}

int16_t ZwDialog::RunModal() {
  pressedButton_ = 0;
  if (ZwApplication* application = GetApplication()) application->RunModalLoop();
  return pressedButton_;
}

void ZwDialog::BeginModal(wm::HWND dialogWindow) {
  ZwApplication* application = GetApplication();
  if (!application) return;
  GuiComponent* owner = OwnerComponent();
  switch (modality_) {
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
