#pragma once
#include <cstdint>

#include "foundation/zustring.h"
#include "window/zwdialog.h"

class ZwNativeDialog;

// The input dialog: a prompt, an edit line preset with a default text and
// the buttons OK (1), Cancel (2) and Help (3), made from the input dialog
// template through a native dialog wrapper. OK takes the edit line's text
// as the result text.
class ZwSelectionBox : public ZwDialog {
public:
  // Style and modality are stored unchecked; the button set shows button 1
  // for bit 1, button 2 for bit 2 and button 3 for bit 4.
  ZwSelectionBox(const char* title, GuiComponent* owner, int32_t style, int32_t modality,
                 int32_t buttonSet);
  // Takes the dialog off the screen as Hide does, reporting Cancel, then
  // releases the texts. A Cancel handler that destroys the box (a Close
  // button) does nothing then: its destruction has begun.
  ~ZwSelectionBox() override;

  // "ZwSelectionBox", parent "ZwDialog".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Puts the dialog on screen (not while it is there): modal, it returns
  // when the dialog has ended.
  void Show() override;
  // Destroys the dialog on screen, ending its modal state, and reports
  // button 2, as Cancel does.
  void Hide() override;
  // The input dialog has no fourth button: NULL, and the setter refuses.
  const char* GetButton4Caption() const override;
  int32_t SetButton4Caption(const char* caption) override;
  // Shows the dialog unless it is on screen; with no button pressed then,
  // runs the application's modal loop. Answers the pressed button.
  int16_t RunModal() override;
  int16_t IsValidStyle(int32_t style) const override;  // 0 to 4
  // "" when empty.
  virtual const char* GetResultText() const;

  // Both refuse NULL.
  int32_t SetPrompt(const char* prompt);
  int32_t SetDefaultText(const char* text);

  const char* Prompt() const { return prompt_.Text(); }
  const char* DefaultText() const { return defaultText_.Text(); }
  int16_t IsOnScreen() const { return onScreen_; }
  ZwNativeDialog* NativeDialog() const { return nativeDialog_; }

  // What the native dialog does with the box: OK takes the text; both OK
  // and Cancel take it off the screen; the window's end forgets the wrapper.
  void TakeResultText(const char* text) { resultText_.AssignCStr(text); }
  void MarkOffScreen() { onScreen_ = 0; }
  void ForgetNativeDialog();

private:
  // Lets go of the native dialog, which ends without the box: its end no
  // longer finds the box, so the box ends its modal state itself. Answers
  // the wrapper.
  ZwNativeDialog* DetachNativeDialog();

  ZwNativeDialog* nativeDialog_ = nullptr;
  ZuString prompt_;
  ZuString defaultText_;
  ZuString resultText_;
  int16_t onScreen_ = 0;
};
