/*
 * Narrows the message box and the input dialog to one blocking call each, Run and GetInput, with
 * the modality and the input dialog's buttons fixed by the constructors. Position and default text
 * must be set before GetInput, which returns only when the dialog is over.
 */
#include "window/zwsimpledialogs.h"

#include "foundation/zuclass.h"
#include "window/zwscale.h"

namespace {

// A task-modal box; the type may make it system modal.
constexpr int32_t kTaskModal = 3;
// The input dialog's buttons: OK and Cancel.
constexpr int32_t kOkAndCancel = 3;

}  // namespace

ZwSimpleMsgBox::ZwSimpleMsgBox(const char* title, GuiComponent* owner, const char* text,
                               int32_t style, int16_t type)
    : ZwMsgBox(title, owner, text, style, kTaskModal, type) {}

ZwSimpleMsgBox::~ZwSimpleMsgBox() { RunDestroyListeners(); }

ZuClassDescriptor* ZwSimpleMsgBox::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZwSimpleMsgBox", &ZwMsgBox::ClassDescriptor);
}

ZuClassDescriptor* ZwSimpleMsgBox::GetClassDescriptor() const { return ClassDescriptor(); }

int16_t ZwSimpleMsgBox::Run() { return ZwMsgBox::RunModal(); }

ZwSimpleSelectionBox::ZwSimpleSelectionBox(const char* prompt, GuiComponent* owner,
                                           const char* title)
    : ZwSelectionBox(title, owner, 0, kTaskModal, kOkAndCancel) {
  SetPrompt(prompt);
}

// Runs the listeners while the object is still of this class; the base destructor's own call comes
// too late for that.
ZwSimpleSelectionBox::~ZwSimpleSelectionBox() { RunDestroyListeners(); }

ZuClassDescriptor* ZwSimpleSelectionBox::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZwSimpleSelectionBox",
                                 &ZwSelectionBox::ClassDescriptor);
}

ZuClassDescriptor* ZwSimpleSelectionBox::GetClassDescriptor() const { return ClassDescriptor(); }

const char* ZwSimpleSelectionBox::GetInput() {
  // Must exist before the dialog runs, so that it can tell afterwards whether the box survived.
  const ComponentWatch self(this);
  const int16_t pressed = ZwSelectionBox::RunModal();
  // A box deleted by a button's handler took its text with it.
  return !self.Alive() || pressed == 2 ? "" : GetResultText();
}

void ZwSimpleSelectionBox::SetPosition(int16_t x, int16_t y) {
  // No container means twips in and screen pixels out: 1500 twips at 15 per pixel are pixel 100.
  const int16_t top = ClampPixel(ToPixelsY(nullptr, y));
  const int16_t left = ClampPixel(ToPixelsX(nullptr, x));
  // Only a changed pixel ends the default: if pixel 0 is held, 7 twips round to 0 and the flag
  // stays as it was.
  if (top != pixelTop_) {
    pixelTop_ = top;
    topIsDefault_ = 0;
  }
  if (left != pixelLeft_) {
    pixelLeft_ = left;
    leftIsDefault_ = 0;
  }
}
