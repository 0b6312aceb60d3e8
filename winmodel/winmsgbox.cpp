/*
 * Turns the flags of a message box call into buttons, an icon, a default button and a modality,
 * hands them to the current presenter and checks the answer. Each button set is a pair of parallel
 * arrays, names and results, which must agree in order and length because one index reads both.
 */
#include "winmodel/winmsgbox.h"

#include <algorithm>
#include <span>

#include "winmodel/winpresenter.h"

namespace wm {
namespace {

constexpr const char* kOk[] = {"OK"};
constexpr int32_t kOkResults[] = {IDOK};
constexpr const char* kOkCancel[] = {"OK", "Cancel"};
constexpr int32_t kOkCancelResults[] = {IDOK, IDCANCEL};
constexpr const char* kAbortRetryIgnore[] = {"Abort", "Retry", "Ignore"};
constexpr int32_t kAbortRetryIgnoreResults[] = {IDABORT, IDRETRY, IDIGNORE};
constexpr const char* kYesNoCancel[] = {"Yes", "No", "Cancel"};
constexpr int32_t kYesNoCancelResults[] = {IDYES, IDNO, IDCANCEL};
constexpr const char* kYesNo[] = {"Yes", "No"};
constexpr int32_t kYesNoResults[] = {IDYES, IDNO};
constexpr const char* kRetryCancel[] = {"Retry", "Cancel"};
constexpr int32_t kRetryCancelResults[] = {IDRETRY, IDCANCEL};

// A set of buttons and the result each one gives.
struct MessageBoxButtons {
  // The spans refer to the constant arrays above, which last as long as the program, so a set can
  // be returned by value.
  std::span<const char* const> names;
  std::span<const int32_t> results;
};

Modality ModalityOf(UINT flags) {
  if ((flags & MB_SYSTEMMODAL) != 0) return Modality::System;
  if ((flags & MB_TASKMODAL) != 0) return Modality::Task;
  return Modality::Application;
}

MessageBoxButtons MessageBoxButtonsOf(UINT flags) {
  switch (flags & 7) {
    case MB_OKCANCEL: return {kOkCancel, kOkCancelResults};
    case MB_ABORTRETRYIGNORE: return {kAbortRetryIgnore, kAbortRetryIgnoreResults};
    case MB_YESNOCANCEL: return {kYesNoCancel, kYesNoCancelResults};
    case MB_YESNO: return {kYesNo, kYesNoResults};
    case MB_RETRYCANCEL: return {kRetryCancel, kRetryCancelResults};
    default: return {kOk, kOkResults};
  }
}

ConsoleDialogIcon MessageBoxIconOf(UINT flags) {
  // The four icons are values of one field, not separate bits: 0x30 is the exclamation mark, not
  // stop and question together.
  switch (flags & 0x70) {
    case MB_ICONHAND: return ConsoleDialogIcon::Error;
    case MB_ICONQUESTION: return ConsoleDialogIcon::Question;
    case MB_ICONEXCLAMATION: return ConsoleDialogIcon::Warning;
    case MB_ICONASTERISK: return ConsoleDialogIcon::Information;
    default: return ConsoleDialogIcon::None;
  }
}

int MessageBoxDefaultOf(UINT flags) {
  int chosen = 0;
  // With both bits of 0x300 set neither test matches, and the first button stays the default.
  if ((flags & 0x300) == MB_DEFBUTTON2) chosen = 1;
  if ((flags & 0x300) == MB_DEFBUTTON3) chosen = 2;
  // MB_DEFBUTTON3 with Yes/No asks for index 2 of two buttons, so the answer is 0.
  return static_cast<size_t>(chosen) < MessageBoxButtonsOf(flags).names.size() ? chosen : 0;
}

}  // namespace

int32_t MessageBoxA(HWND /*owner*/, LPCSTR text, LPCSTR caption, UINT flags) {
  // Flags of 0x124 split into 4 for Yes/No, 0x20 for the question icon and 0x100 for the second
  // button, so No is the default.
  MessageBoxButtons buttons = MessageBoxButtonsOf(flags);
  ShownBox shown;
  shown.caption = caption != nullptr ? caption : "";
  shown.text = text != nullptr ? text : "";
  for (size_t i = 0; i < buttons.names.size(); ++i) {
    shown.buttons.push_back({buttons.names[i], buttons.results[i]});
  }
  shown.defaultButton = MessageBoxDefaultOf(flags);
  shown.icon = MessageBoxIconOf(flags);
  shown.modality = ModalityOf(flags);
  int32_t pressed = CurrentDialogPresenter().Present(shown).id;
  // Only a result that belongs to the buttons shown is passed on: IDCANCEL from a Yes/No box
  // becomes 0.
  bool isButton = std::ranges::find(buttons.results, pressed) != buttons.results.end();
  return isButton ? pressed : 0;
}

}  // namespace wm
