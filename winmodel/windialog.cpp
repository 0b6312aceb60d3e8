/*
 * Runs dialogs as ordinary windows whose state sits in a table keyed by window handle.
 * CreateDialogWindow builds the window and its controls and sends WM_INITDIALOG; PresentOnce then
 * describes the dialog to the presenter and turns the answer into edit text and a WM_COMMAND. A
 * modal dialog repeats that step until its state is marked ended or its window is gone, a modeless
 * one takes it at most once. EndDialog only records the result and hides the window; the modal
 * loop does the destroying.
 */
#include "winmodel/windialog.h"

#include <cstring>
#include <unordered_map>

#include "platform/codepage.h"
#include "winmodel/windialog_template.h"
#include "winmodel/winmessage.h"
#include "winmodel/winpresenter.h"
#include "winmodel/winwindow.h"
#include "winmodel/winwindow_internal.h"

namespace wm {
namespace {

constexpr const char* kDialogClass = "#32770";

struct DialogState {
  DLGPROC procedure;
  const DialogTemplate* dialogTemplate;
  bool modal;
  bool ended = false;
  intptr_t result = 0;
};

// The map is never freed, so it stays usable during static destruction. An entry lives from
// CreateDialogWindow until WM_NCDESTROY.
std::unordered_map<HWND, DialogState>& Dialogs() {
  static auto* dialogs = new std::unordered_map<HWND, DialogState>;
  return *dialogs;
}

LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto found = Dialogs().find(window);
  // A message sent while CreateWindowExA is still running finds no entry yet and gets default
  // handling; the dialog procedure does not see it.
  if (found == Dialogs().end()) return DefWindowProcA(window, message, wParam, lParam);
  LONG_PTR handled = found->second.procedure(window, message, wParam, lParam);
  // Erased by key, not through found: the procedure may have created another dialog, and an
  // insertion that rehashes the map invalidates iterators.
  if (message == WM_NCDESTROY) Dialogs().erase(window);
  // Zero means "not handled" and leads to default handling, except for WM_INITDIALOG, whose zero
  // is a real answer.
  if (handled != 0 || message == WM_INITDIALOG) return handled;
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateDialogWindow(LPCSTR templateName, DLGPROC procedure, LPARAM param, bool modal) {
  // Registered once, on the first call; a failure is remembered and makes each later call return
  // NULL.
  static const bool registered = [] {
    WNDCLASSA dialogClass{DialogWindowProc, 0, kDialogClass};
    return RegisterClassA(&dialogClass) != 0;
  }();
  const DialogTemplate* dialogTemplate = FindDialogTemplate(templateName);
  if (!registered || dialogTemplate == nullptr || procedure == nullptr) return nullptr;
  HWND dialog = CreateWindowExA(0, kDialogClass, dialogTemplate->caption, 0, 0, 0,
                                dialogTemplate->width, dialogTemplate->height, nullptr, nullptr,
                                nullptr, nullptr);
  if (dialog == nullptr) return nullptr;
  // Must be stored before WM_INITDIALOG is sent, because DialogWindowProc finds the dialog
  // procedure through this entry.
  Dialogs()[dialog] = {procedure, dialogTemplate, modal};
  HWND first = nullptr;
  for (const DialogControl& control : dialogTemplate->controls) {
    const RECT& r = control.rect;
    // Corners become a size: {10, 10, 290, 70} gives 280 x 60 at (10, 10). The id travels in the
    // menu argument, where GetDlgItem later finds it.
    HWND made = CreateWindowExA(0, control.className, control.text, WS_CHILD | WS_VISIBLE, r.left,
                                r.top, r.right - r.left, r.bottom - r.top, dialog,
                                reinterpret_cast<HMENU>(intptr_t{control.id}), nullptr, nullptr);
    if (first == nullptr) first = made;
  }
  SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // The procedure may have destroyed the dialog during WM_INITDIALOG. The handle is returned even
  // then, so callers look it up again.
  if (IsWindow(dialog)) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

// The window must be live: the record is used without a NULL test, and the reference points into
// it.
const std::string& TextOf(HWND window) { return FindWindowRecord(window)->text; }

// What the presenter is given: the dialog's caption, place and font, its
// first static text, its edit line and its visible buttons.
ShownBox Describe(HWND dialog, const DialogState& state) {
  ShownBox shown;
  shown.isDialog = true;
  shown.caption = TextOf(dialog);
  shown.modality = state.modal ? Modality::Application : Modality::Modeless;
  RECT rect{};
  GetWindowRect(dialog, &rect);
  shown.position = {rect.left, rect.top};
  bool hasText = false;
  for (const DialogControl& control : state.dialogTemplate->controls) {
    HWND window = GetDlgItem(dialog, control.id);
    if (window == nullptr) continue;
    // Taken from the first control that answers a font; a NULL answer leaves the question to the
    // next one.
    if (shown.font == nullptr) {
      shown.font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    }
    if (control.textLimit != 0 && !shown.hasInput) {
      shown.hasInput = true;
      shown.input = TextOf(window);
      shown.inputLimit = control.textLimit;
    } else if (strcmp(control.className, "STATIC") == 0 && !hasText) {
      hasText = true;
      shown.text = TextOf(window);
    } else if (strcmp(control.className, "BUTTON") == 0 && IsWindowVisible(window)) {
      // This is an index into the visible buttons, not an id, so it is taken before the push: with
      // OK, Cancel and Help all visible, OK gives 0.
      if (control.id == state.dialogTemplate->defaultId) {
        shown.defaultButton = static_cast<int>(shown.buttons.size());
      }
      shown.buttons.push_back({TextOf(window), control.id});
    }
  }
  return shown;
}

// Presents the dialog once and carries the answer out; false when the
// presenter cannot show it.
bool PresentOnce(HWND dialog, const DialogState& state) {
  PresentedAnswer answer = CurrentDialogPresenter().Present(Describe(dialog, state));
  if (answer.id == 0) return false;
  // The typed text goes in before the command is sent, so that a handler for OK can already read
  // it with GetDlgItemTextA.
  for (const DialogControl& control : state.dialogTemplate->controls) {
    if (answer.typed && control.textLimit != 0) {
      SetDlgItemTextA(dialog, control.id, answer.typed->c_str());
      break;
    }
  }
  // Cut to 16 bits so that the high word, the notification code, is 0 (a click): id 2 gives
  // 0x00000002.
  WPARAM command = static_cast<WPARAM>(static_cast<uint16_t>(answer.id));
  LPARAM button = reinterpret_cast<LPARAM>(GetDlgItem(dialog, answer.id));
  if (state.modal) {
    // The command may destroy the dialog and its state with it, so state must not be read after
    // this call.
    SendMessageA(dialog, WM_COMMAND, command, button);
  } else {
    PostMessageA(dialog, WM_COMMAND, command, button);
  }
  return true;
}

}  // namespace

intptr_t DialogBoxParamA(HINSTANCE /*instance*/, LPCSTR templateName, HWND /*owner*/,
                         DLGPROC procedure, LPARAM param) {
  HWND dialog = CreateDialogWindow(templateName, procedure, param, true);
  if (dialog == nullptr) return -1;
  for (;;) {
    // Looked up afresh each round, since the last command may have removed the entry or moved the
    // iterator's ground. Checking before presenting also lets a dialog ended in WM_INITDIALOG
    // finish unseen by the presenter.
    auto found = Dialogs().find(dialog);
    if (found == Dialogs().end()) return 0;
    if (found->second.ended) {
      // Copied first, because DestroyWindow leads to WM_NCDESTROY, which erases the entry.
      intptr_t result = found->second.result;
      DestroyWindow(dialog);
      return result;
    }
    if (!PresentOnce(dialog, found->second)) {
      DestroyWindow(dialog);
      return -1;
    }
  }
}

HWND CreateDialogParamA(HINSTANCE /*instance*/, LPCSTR templateName, HWND /*owner*/,
                        DLGPROC procedure, LPARAM param) {
  HWND dialog = CreateDialogWindow(templateName, procedure, param, false);
  if (dialog == nullptr) return nullptr;
  auto found = Dialogs().find(dialog);
  // A dialog already ended or destroyed in WM_INITDIALOG is not presented, and that does not count
  // as a failure.
  if (found != Dialogs().end() && !found->second.ended && !PresentOnce(dialog, found->second)) {
    DestroyWindow(dialog);
    return nullptr;
  }
  return IsWindow(dialog) ? dialog : nullptr;
}

int32_t EndDialog(HWND dialog, intptr_t result) {
  auto found = Dialogs().find(dialog);
  if (found == Dialogs().end()) return 0;
  // The entry stays, so a second call before the modal loop looks again replaces the result.
  found->second.ended = true;
  found->second.result = result;
  ShowWindow(dialog, SW_HIDE);
  return 1;
}

UINT GetDlgItemTextA(HWND dialog, int32_t id, LPSTR buffer, int32_t size) {
  if (buffer == nullptr || size <= 0) return 0;
  // Terminated at once, so a missing control leaves an empty string.
  buffer[0] = '\0';
  WindowRecord* record = FindWindowRecord(GetDlgItem(dialog, id));
  if (record == nullptr) return 0;
  // One byte is kept for the terminator: size 10 allows 9 bytes of text, or fewer if the ninth
  // would split a character.
  size_t length = CodePageWholePrefix(record->text, static_cast<size_t>(size - 1));
  std::memcpy(buffer, record->text.data(), length);
  buffer[length] = '\0';
  return static_cast<UINT>(length);
}

int32_t SetDlgItemTextA(HWND dialog, int32_t id, LPCSTR text) {
  return SetWindowTextA(GetDlgItem(dialog, id), text);
}

}  // namespace wm
