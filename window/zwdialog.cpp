/*
 * Holds the settings of a dialog and ties it to its owner's window tree. Captions, shown flags and
 * handlers sit in a four-entry array reached by button numbers 1 to 4; captions, style and
 * modality are checked before they are stored, and a bad value goes to Refuse. The constructor
 * enters the dialog in a list kept by the owner's top owner, and the destructor takes it out
 * through the same lookup. Deriving classes supply the showing and IsValidStyle, while RunModal,
 * ButtonPressed and BeginModal act on what is stored here.
 */
#include "window/zwdialog.h"

#include "foundation/zucatalog.h"
#include "foundation/zuclass.h"
#include "window/zwapplication.h"
#include "window/zwchecks.h"
#include "window/zwscale.h"

ZuString ZwCatalogText(int32_t id, const char* defaultText) {
  return ZuCatalog(ZuCatalogFileName).GetMessage(id, defaultText);
}

ZwDialog::ZwDialog(const char* name, GuiComponent* owner)
    : Primitive(name, owner, ZwDefaultCoordinate(), ZwDefaultCoordinate(), ZwDefaultCoordinate(),
                ZwDefaultCoordinate(), -1) {
  visible_ = 0;
  ButtonAt(1).caption = ZwCatalogText(4, "OK");
  ButtonAt(2).caption = ZwCatalogText(5, "Cancel");
  ButtonAt(3).caption = ZwCatalogText(13, "Help");
  ButtonAt(4).caption = ZwCatalogText(11, "Other");
  if (GuiComponent* holder = DialogListHolder()) holder->RegisterDialog(this);
}

ZwDialog::~ZwDialog() {
  // The holder is looked up afresh, not remembered: when the owner has gone first there is none,
  // and nothing is left to unregister from.
  if (GuiComponent* holder = DialogListHolder()) holder->UnregisterDialog(this);
  ZwSuppressNextGotFocus();
}

ZuClassDescriptor* ZwDialog::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZwDialog", &Primitive::ClassDescriptor);
}

ZuClassDescriptor* ZwDialog::GetClassDescriptor() const { return ClassDescriptor(); }

GuiComponent* ZwDialog::OwnerComponent() const {
  Component* owner = GetOwner();
  // The class test guards the cast below: an owner of another class counts as no owner.
  if (!owner || !owner->IsA(GuiComponent::ClassDescriptor())) return nullptr;
  return static_cast<GuiComponent*>(owner);
}

GuiComponent* ZwDialog::DialogListHolder() {
  GuiComponent* owner = OwnerComponent();
  // The question goes to the owner, because the dialog's own GetTopOwner answers NULL.
  return owner ? owner->TopOwnerComponent() : nullptr;
}

Component* ZwDialog::GetTopOwner() { return nullptr; }

ZwApplication* ZwDialog::GetApplication() {
  // Without the global fallback a dialog with no owner could neither report a refused value nor
  // run its modal loop.
  return GetOwner() ? GetOwner()->GetApplication() : ZwApplication::Global();
}

void ZwDialog::Show() {}
void ZwDialog::Hide() {}

int16_t ZwDialog::GetDialogWord() const { return dialogWord_; }

int32_t ZwDialog::SetDialogWord(int16_t word) {
  if (word == 0) return Refuse();
  dialogWord_ = word;
  return 0;
}

int32_t ZwDialog::GetDialogLong() const { return dialogLong_; }
int32_t ZwDialog::SetDialogLong(int32_t /*value*/) { return Refuse(); }

int32_t ZwDialog::SetCaptionOf(int button, const char* caption) {
  if (!IsNonNull(caption)) return Refuse();
  // Callers pass a constant from 1 to 4, which ButtonAt turns into index 0 to 3.
  ButtonAt(button).caption.AssignCStr(caption);
  return 0;
}

const char* ZwDialog::GetButton2Caption() const { return ButtonAt(2).caption.Text(); }
int32_t ZwDialog::SetButton2Caption(const char* caption) { return SetCaptionOf(2, caption); }
const char* ZwDialog::GetButton1Caption() const { return ButtonAt(1).caption.Text(); }
int32_t ZwDialog::SetButton1Caption(const char* caption) { return SetCaptionOf(1, caption); }
const char* ZwDialog::GetButton3Caption() const { return ButtonAt(3).caption.Text(); }
int32_t ZwDialog::SetButton3Caption(const char* caption) { return SetCaptionOf(3, caption); }
const char* ZwDialog::GetButton4Caption() const { return ButtonAt(4).caption.Text(); }
int32_t ZwDialog::SetButton4Caption(const char* caption) { return SetCaptionOf(4, caption); }

// The flags use -1 for true and 0 for false, and the IsButton getters hand them back unchanged.
void ZwDialog::HideButton3() { ButtonAt(3).shown = 0; }
void ZwDialog::HideButton1() { ButtonAt(1).shown = 0; }
void ZwDialog::HideButton2() { ButtonAt(2).shown = 0; }
void ZwDialog::HideButton4() { ButtonAt(4).shown = 0; }
void ZwDialog::ShowButton3() { ButtonAt(3).shown = -1; }
void ZwDialog::ShowButton1() { ButtonAt(1).shown = -1; }
void ZwDialog::ShowButton2() { ButtonAt(2).shown = -1; }
void ZwDialog::ShowButton4() { ButtonAt(4).shown = -1; }
int16_t ZwDialog::IsButton3Shown() const { return ButtonAt(3).shown; }
int16_t ZwDialog::IsButton1Shown() const { return ButtonAt(1).shown; }
int16_t ZwDialog::IsButton2Shown() const { return ButtonAt(2).shown; }
int16_t ZwDialog::IsButton4Shown() const { return ButtonAt(4).shown; }

int32_t ZwDialog::GetStyleValue() const { return styleValue_; }

int32_t ZwDialog::SetStyleValue(int32_t style) {
  // IsValidStyle is pure virtual, so the deriving class sets the range; StoreStyleValue stores
  // without asking it.
  if (!IsValidStyle(style)) return Refuse();
  styleValue_ = style;
  return 0;
}

int32_t ZwDialog::GetModality() const { return modality_; }

int32_t ZwDialog::SetModality(int32_t modality) {
  if (!IsValidModality(modality)) return Refuse();
  modality_ = modality;
  return 0;
}

int16_t ZwDialog::GetDialogFlag() const { return dialogFlag_; }
int32_t ZwDialog::SetDialogFlag(int16_t /*flag*/) { return Refuse(); }

intptr_t ZwDialog::SetButton2Handler(ButtonFunction function, intptr_t context) {
  return ButtonAt(2).handler.Set(function, context);
}
intptr_t ZwDialog::SetButton1Handler(ButtonFunction function, intptr_t context) {
  return ButtonAt(1).handler.Set(function, context);
}
intptr_t ZwDialog::SetButton3Handler(ButtonFunction function, intptr_t context) {
  return ButtonAt(3).handler.Set(function, context);
}
intptr_t ZwDialog::SetButton4Handler(ButtonFunction function, intptr_t context) {
  return ButtonAt(4).handler.Set(function, context);
}

int16_t ZwDialog::IsValidModality(int32_t modality) const {
  // Both bounds are inclusive: 5 gives -1, 6 gives 0.
  return modality >= 0 && modality <= 5 ? -1 : 0;
}

// Modality 5 counts as modal too, although BeginModal disables no window for it.
int16_t ZwDialog::IsModal() const { return modality_ == 4 ? 0 : -1; }
