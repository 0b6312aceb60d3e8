#pragma once
#include <cstdint>

#include "foundation/zustring.h"
#include "window/zwdialog.h"

// A message box shown with the system's MessageBoxA. Its MsgBox type is
// decoded once, at construction: the icon (0x10 to 0x40), the buttons (1 to
// 5; 0, 6 and 7 give OK alone) and the default button (0x100 the second,
// 0x200 the third) go into the box's flags; bit 0x1000 makes the box system
// modal, else bit 0x2000 task modal. Every other bit is dropped: the
// modality adds its own flag when the box is shown.
class ZwMsgBox : public ZwDialog {
public:
  // The message text is text, or title when text is NULL; the caption is
  // title (NULL texts count as empty).
  ZwMsgBox(const char* title, GuiComponent* owner, const char* text, int32_t style,
           int32_t modality, int16_t type);
  // Waits for the answer of a box on screen, then releases the texts.
  ~ZwMsgBox() override;

  // "ZwMsgBox", parent "ZwDialog".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Shows the box (not while it is on screen), records the answer and
  // reports the pressed button's position to ButtonPressed.
  void Show() override;
  void Hide() override;
  // The raw answer when it is 1 (IDOK) to 7 (IDNO), else 2; shows the box
  // first when it has no answer yet.
  int16_t RunModal() override;
  int16_t IsValidStyle(int32_t style) const override;  // 0 to 6

  virtual int32_t GetMessageLong() const;
  virtual int32_t SetMessageLong(int32_t value);  // always refused
  // 0 makes the second button the default, 4 the third, 1 to 3 the first.
  virtual int32_t GetDefaultButton() const;
  virtual int32_t SetDefaultButton(int32_t value);
  virtual int16_t IsValidDefaultButton(int32_t value) const;  // 0 to 4
  virtual int16_t IsValidIcon(int32_t icon) const;            // 0 to 2

  const char* MessageText() const { return text_.Text(); }
  const char* MessageCaption() const { return caption_.Text(); }
  // The MessageBoxA flags of the icon, buttons and default button.
  uint32_t Flags() const { return flags_; }
  // MessageBoxA's answer, -1 while there is none.
  int32_t RawAnswer() const { return rawAnswer_; }

private:
  // Shows the box, records MessageBoxA's answer and reports the pressed
  // button; answers that answer, also when the button's handler has
  // deleted the box.
  int32_t Present();
  // The button position of a MessageBoxA answer; 0 for none.
  int16_t ButtonPosition(int32_t answer) const;

  ZuString text_;
  ZuString caption_;
  int32_t messageLong_ = 0;
  int32_t defaultButton_ = 1;
  int16_t onScreen_ = 0;
  uint32_t flags_ = 0;
  int32_t rawAnswer_ = -1;
};
