#pragma once
#include <cstdint>

#include "foundation/zustring.h"
#include "window/zwcontainer.h"

class ZwApplication;

// The base of the layer's dialogs: up to four buttons (1 "OK", 2 "Cancel",
// 3 "Help", 4 "Other") with their captions and handlers, a modality, the
// number of the button that ended the dialog, and the disabling of the
// application's other windows while a modal dialog is up. A dialog starts
// hidden, with every button hidden and nothing pressed.
//
// Modality: 0 system modal; 1 and 2 modal to the owner's window; 3 task
// modal (the default); 4 modeless; 5 task modal without disabling other
// windows.
//
// Setters answer 0, or -1 for a refused value, which is reported through
// the dialog's application when it has one and changes nothing.
class ZwDialog : public Primitive {
public:
  // The handler of a button: (the dialog, the handler's context).
  using ButtonFunction = GuiComponent::ClickFunction;

  // Registers the dialog in its owner's top owner's dialog list, when
  // there is one; an owner that goes first leaves the dialog without an
  // owner. The style value is the deriving class's to set.
  ZwDialog(const char* name, GuiComponent* owner);
  // Leaves that dialog list and swallows the next GotFocus event.
  ~ZwDialog() override;

  // "ZwDialog", parent "Primitive".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // A dialog is never a top owner: NULL.
  Component* GetTopOwner() override;
  // The owner's application; without an owner the global one.
  ZwApplication* GetApplication() override;
  // Nothing here; the deriving classes show and hide.
  void Show() override;
  void Hide() override;

  virtual int16_t GetDialogWord() const;
  virtual int32_t SetDialogWord(int16_t word);  // 0 is refused
  virtual int32_t GetDialogLong() const;
  virtual int32_t SetDialogLong(int32_t value);  // always refused
  // Getters answer "" for an empty caption; setters refuse NULL.
  virtual const char* GetButton2Caption() const;
  virtual int32_t SetButton2Caption(const char* caption);
  virtual const char* GetButton1Caption() const;
  virtual int32_t SetButton1Caption(const char* caption);
  virtual const char* GetButton3Caption() const;
  virtual int32_t SetButton3Caption(const char* caption);
  virtual const char* GetButton4Caption() const;
  virtual int32_t SetButton4Caption(const char* caption);
  virtual void HideButton3();
  virtual void HideButton1();
  virtual void HideButton2();
  virtual void HideButton4();
  virtual void ShowButton3();
  virtual void ShowButton1();
  virtual void ShowButton2();
  virtual void ShowButton4();
  virtual int16_t IsButton3Shown() const;
  virtual int16_t IsButton1Shown() const;
  virtual int16_t IsButton2Shown() const;
  virtual int16_t IsButton4Shown() const;
  virtual int32_t GetStyleValue() const;
  virtual int32_t SetStyleValue(int32_t style);  // IsValidStyle decides
  virtual int32_t GetModality() const;
  virtual int32_t SetModality(int32_t modality);  // IsValidModality decides
  virtual int16_t GetDialogFlag() const;
  virtual int32_t SetDialogFlag(int16_t flag);  // always refused
  // Handler setters answer the previous context.
  virtual intptr_t SetButton2Handler(ButtonFunction function, intptr_t context);
  virtual intptr_t SetButton1Handler(ButtonFunction function, intptr_t context);
  virtual intptr_t SetButton3Handler(ButtonFunction function, intptr_t context);
  virtual intptr_t SetButton4Handler(ButtonFunction function, intptr_t context);
  virtual int16_t IsValidModality(int32_t modality) const;  // 0 to 5
  // Runs the application's modal loop until a button press ends it and
  // answers the pressed button; 0 at once without an application. A
  // button's handler may delete the dialog: the pressed button is answered
  // all the same.
  virtual int16_t RunModal();
  // Records the button, calls its handler and ends the application's
  // modal loop. The handler may delete the dialog (a Close button), which
  // is not touched after it.
  virtual void ButtonPressed(int16_t button);
  // 0 for a modeless dialog (modality 4), else -1.
  virtual int16_t IsModal() const;
  // Disables the application's windows that the modality asks for, around
  // the dialog's window; EndModal re-enables them.
  virtual void BeginModal(wm::HWND dialogWindow);
  virtual void EndModal();
  virtual int16_t IsValidStyle(int32_t style) const = 0;

  // The button that ended the dialog, 0 for none.
  int16_t PressedButton() const { return pressedButton_; }

protected:
  // A run of the dialog (a modal loop, a dialog on screen) held by whoever
  // started it: it watches the dialog and keeps the button pressed while
  // it lasts, which it still answers when a button's handler has deleted
  // the dialog.
  class ModalRun {
  public:
    explicit ModalRun(ZwDialog* dialog);
    ~ModalRun();
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

    bool DialogAlive() const { return dialog_.Alive(); }
    // The dialog's pressed button, kept past its end.
    int16_t Pressed() const { return pressed_; }

  private:
    friend class ZwDialog;
    ComponentWatch dialog_;
    ModalRun* outer_;
    int16_t pressed_;
  };

  // The owner as a GuiComponent; NULL without one.
  GuiComponent* OwnerComponent() const;
  void SetPressedButton(int16_t button);
  void StoreStyleValue(int32_t style) { styleValue_ = style; }
  void StoreModality(int32_t modality) { modality_ = modality; }

private:
  struct Button {
    int16_t shown = 0;
    ZuString caption;
    EventHandler<ButtonFunction> handler;
  };
  // Buttons 1 to 4.
  Button& ButtonAt(int button) { return buttons_[button - 1]; }
  const Button& ButtonAt(int button) const { return buttons_[button - 1]; }
  int32_t SetCaptionOf(int button, const char* caption);
  // The owner's top owner; NULL without an owner.
  GuiComponent* DialogListHolder();

  int16_t pressedButton_ = 0;
  // The innermost run of the dialog; NULL when none is.
  ModalRun* run_ = nullptr;
  Button buttons_[4];
  int32_t styleValue_ = 0;
  int16_t dialogWord_ = 0;
  int32_t dialogLong_ = 0;
  int32_t modality_ = 3;
  int16_t dialogFlag_ = -1;
};

// The layer's text of a catalog id, with its English default.
ZuString ZwCatalogText(int32_t id, const char* defaultText);
