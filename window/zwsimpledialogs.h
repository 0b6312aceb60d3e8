#pragma once
#include <cstdint>

#include "window/zwmsgbox.h"
#include "window/zwselectionbox.h"

// The short-lived dialogs behind MsgBox and InputBox.

// A task-modal message box that runs once.
class ZwSimpleMsgBox : public ZwMsgBox {
public:
  ZwSimpleMsgBox(const char* title, GuiComponent* owner, const char* text, int32_t style,
                 int16_t type);
  ~ZwSimpleMsgBox() override;

  // "ZwSimpleMsgBox", parent "ZwMsgBox".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // RunModal's answer: 1 (IDOK) to 7 (IDNO).
  virtual int16_t Run();
};

// A task-modal input dialog with OK and Cancel, its caption the title.
class ZwSimpleSelectionBox : public ZwSelectionBox {
public:
  // A NULL prompt is refused and the prompt stays empty.
  ZwSimpleSelectionBox(const char* prompt, GuiComponent* owner, const char* title);
  ~ZwSimpleSelectionBox() override;

  // "ZwSimpleSelectionBox", parent "ZwSelectionBox".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Runs the dialog: "" after Cancel, else the result text.
  virtual const char* GetInput();
  // Places the dialog at x and y twips of the screen, to the nearest
  // pixel. An axis whose pixel value equals the stored one (0 at first)
  // keeps its default mark: (0, 0) leaves the dialog centred.
  virtual void SetPosition(int16_t x, int16_t y);
};
