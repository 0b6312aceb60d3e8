#pragma once
#include <cstdint>

#include "window/zwnativewindow.h"

// The wrapper of a dialog box made from the input dialog template, run by
// the one dialog procedure of the layer (NativeDialogProc). The input
// dialog (ZwSelectionBox) registered for the wrapper is filled in when the
// dialog starts and hears its buttons; the wrapper deletes itself when its
// window is destroyed.
class ZwNativeDialog : public ZwNativeWindow {
public:
  // The owner's window, when there is one, owns the dialog (not owned);
  // a non-zero flag makes the dialog modal.
  ZwNativeDialog(ZwNativeWindow* owner, int32_t modal) : modal_(modal), owner_(owner) {}

  // Command ids other than OK and Cancel go to OnCommand.
  wm::LRESULT ForwardMessage(wm::HWND window, wm::UINT message, wm::WPARAM wParam,
                             wm::LPARAM lParam) override;

  // Makes the dialog and runs it: a modal dialog returns when it has ended
  // (and the wrapper is gone), answering DialogBoxParamA's result; a
  // modeless one answers its window.
  intptr_t Run();

  // The dialog procedure's handlers; each answers 1, and 0 when there is
  // nothing to do. Without an input dialog registered for the wrapper they
  // leave the component alone and still end or destroy the dialog.
  int32_t OnInitDialog(wm::HWND window);
  int32_t OnOk(wm::HWND window);
  int32_t OnCancel(wm::HWND window);
  // The Help button (id 1000) reports button 3.
  int32_t OnCommand(wm::HWND window, wm::UINT message, wm::WPARAM wParam);
  // Ends the dialog's modal state, forgets the component's registration and
  // deletes the wrapper.
  int32_t OnDestroy(wm::HWND window);

  int32_t IsModal() const { return modal_; }

private:
  // Ends a modal dialog with the result, destroys a modeless one.
  void Finish(wm::HWND window, intptr_t result);

  int32_t modal_;
  ZwNativeWindow* owner_;
};

// The dialog procedure of every dialog of the layer.
wm::LONG_PTR NativeDialogProc(wm::HWND window, wm::UINT message, wm::WPARAM wParam,
                              wm::LPARAM lParam);
// The window of the modeless dialog that is active; NULL when none is.
wm::HWND ActiveModelessDialog();
