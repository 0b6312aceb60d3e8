/*
 * Wraps the blocking MessageBoxA call in a dialog object. The constructor settles texts, flags and
 * modality; Show and RunModal lead to Present, which adds the modality's flag, waits for the user
 * and reports the button. Two fields link the methods: rawAnswer_ is -1 until there is an answer,
 * and onScreen_ is non-zero while Present is at work. RunModal reuses a stored answer, while Show
 * puts the box up again.
 */
#include "window/zwmsgbox.h"

#include "foundation/zuclass.h"
#include "winmodel/winmsgbox.h"

namespace {

constexpr uint32_t kIconBits = 0x70;
constexpr uint32_t kButtonBits = 0x7;
constexpr uint32_t kDefaultButtonBits = 0x300;

// The MessageBoxA flags of a MsgBox type's icon, buttons and default button.
uint32_t FlagsOfType(uint16_t type) {
  uint32_t flags = 0;
  const uint32_t icon = type & kIconBits;
  // Values outside the known range are dropped, not corrected. Type 0x134 keeps all its parts and
  // gives 0x134; type 0x346 keeps only the icon, 0x40, because buttons 6 and default 0x300 match
  // nothing.
  if (icon >= wm::MB_ICONHAND && icon <= wm::MB_ICONASTERISK) flags |= icon;
  const uint32_t buttons = type & kButtonBits;
  if (buttons >= wm::MB_OKCANCEL && buttons <= wm::MB_RETRYCANCEL) flags |= buttons;
  const uint32_t defaultButton = type & kDefaultButtonBits;
  if (defaultButton == wm::MB_DEFBUTTON2 || defaultButton == wm::MB_DEFBUTTON3)
    flags |= defaultButton;
  return flags;
}

// The default-button property of the flags: 0 the second button, 4 the
// third, 1 the first.
int32_t DefaultButtonOf(uint32_t flags) {
  switch (flags & kDefaultButtonBits) {
    case wm::MB_DEFBUTTON2: return 0;
    case wm::MB_DEFBUTTON3: return 4;
    default: return 1;
  }
}

}  // namespace

ZwMsgBox::ZwMsgBox(const char* title, GuiComponent* owner, const char* text, int32_t style,
                   int32_t modality, int16_t type)
    : ZwDialog(title, owner),
      text_(text ? text : title ? title : ""),
      caption_(title ? title : "") {
  const auto bits = static_cast<uint16_t>(type);
  StoreStyleValue(style);
  // A modal bit in the type overrides the modality argument. Present later turns the stored 0 or 3
  // back into the matching flag.
  if (bits & wm::MB_SYSTEMMODAL) {
    modality = 0;
  } else if (bits & wm::MB_TASKMODAL) {
    modality = 3;
  }
  StoreModality(modality);
  flags_ = FlagsOfType(bits);
  defaultButton_ = DefaultButtonOf(flags_);
}

ZwMsgBox::~ZwMsgBox() {
  RunDestroyListeners();
  if (onScreen_ && rawAnswer_ == -1) ZwDialog::RunModal();
}

ZuClassDescriptor* ZwMsgBox::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZwMsgBox", &ZwDialog::ClassDescriptor);
}

ZuClassDescriptor* ZwMsgBox::GetClassDescriptor() const { return ClassDescriptor(); }

void ZwMsgBox::Show() {
  if (!onScreen_) Present();
}

int32_t ZwMsgBox::Present() {
  GuiComponent* owner = OwnerComponent();
  wm::HWND ownerWindow = owner ? owner->GetWindowHandle() : nullptr;
  uint32_t flags = flags_;
  wm::HWND passed = ownerWindow;
  switch (GetModality()) {
    case -1:
    case 3:
    case 5:
      flags |= wm::MB_TASKMODAL;
      // MB_TASKMODAL disables the thread's top-level windows only when no owner window is passed.
      passed = nullptr;
      break;
    case 0:
      flags |= wm::MB_SYSTEMMODAL;
      break;
    case 1:
    case 2:
      // With an owner window MessageBoxA already blocks that window; without one the flag is
      // needed to block anything.
      if (!ownerWindow) flags |= wm::MB_TASKMODAL;
      break;
    case 4:
      passed = nullptr;
      break;
    default:
      break;
  }
  // MessageBoxA dispatches messages while it waits, so both fields are set first: a RunModal
  // called meanwhile then waits for this box and does not open another.
  onScreen_ = -1;
  rawAnswer_ = -1;
  const int32_t answer = wm::MessageBoxA(passed, text_.Text(), caption_.Text(), flags);
  rawAnswer_ = answer;
  const ComponentWatch self(this);
  // The answer is stored before this call so that the handler can read it. The handler may delete
  // the box, hence the watch and the local copy that is returned.
  if (const int16_t position = ButtonPosition(answer)) ButtonPressed(position);
  if (self.Alive()) onScreen_ = 0;
  return answer;
}

void ZwMsgBox::Hide() {}

int16_t ZwMsgBox::ButtonPosition(int32_t answer) const {
  const uint32_t buttons = flags_ & kButtonBits;
  switch (answer) {
    case wm::IDOK:
    case wm::IDABORT:
    case wm::IDYES: return 1;
    // The position depends on the button set: Cancel is third after Yes and No but second after OK
    // or Retry. Likewise Retry is first beside Cancel and second after Abort.
    case wm::IDCANCEL: return buttons == wm::MB_YESNOCANCEL ? 3 : 2;
    case wm::IDRETRY: return buttons == wm::MB_RETRYCANCEL ? 1 : 2;
    case wm::IDIGNORE: return 3;
    case wm::IDNO: return 2;
    default: return 0;
  }
}

int16_t ZwMsgBox::RunModal() {
  int32_t answer = rawAnswer_;
  if (answer == -1) {
    if (onScreen_) {
      const ComponentWatch self(this);
      ZwDialog::RunModal();
      if (self.Alive()) answer = rawAnswer_;
    } else {
      answer = Present();
    }
  }
  // A failed MessageBoxA answers 0, and a box deleted during the wait leaves -1; both come out as
  // IDCANCEL.
  return static_cast<int16_t>(answer >= wm::IDOK && answer <= wm::IDNO ? answer : wm::IDCANCEL);
}

int16_t ZwMsgBox::IsValidStyle(int32_t style) const { return style >= 0 && style <= 6 ? -1 : 0; }

int32_t ZwMsgBox::GetMessageLong() const { return messageLong_; }
int32_t ZwMsgBox::SetMessageLong(int32_t /*value*/) { return Refuse(); }

int32_t ZwMsgBox::GetDefaultButton() const { return defaultButton_; }

int32_t ZwMsgBox::SetDefaultButton(int32_t value) {
  if (value == defaultButton_) return 0;
  if (!IsValidDefaultButton(value)) return Refuse();
  defaultButton_ = value;
  // The old choice is cleared first, as the two bits would otherwise mix. Values 1 to 3 set no
  // bit, but GetDefaultButton still answers the value given.
  flags_ &= ~kDefaultButtonBits;
  if (value == 0) flags_ |= wm::MB_DEFBUTTON2;
  if (value == 4) flags_ |= wm::MB_DEFBUTTON3;
  return 0;
}

int16_t ZwMsgBox::IsValidDefaultButton(int32_t value) const {
  return value >= 0 && value <= 4 ? -1 : 0;
}

int16_t ZwMsgBox::IsValidIcon(int32_t icon) const { return icon >= 0 && icon <= 2 ? -1 : 0; }
