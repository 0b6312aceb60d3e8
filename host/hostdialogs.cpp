#include "host/hostdialogs.h"

#include <span>
#include <string>

#include "platform/console_dialog.h"

namespace {

// The edit line of the input box keeps 255 bytes with its terminator.
constexpr size_t kInputCharacters = 254;

// A set of buttons and the result each one gives.
struct ButtonSet {
  std::span<const char* const> names;
  std::span<const int16_t> results;
};

constexpr const char* kOk[] = {"OK"};
constexpr int16_t kOkResults[] = {1};
constexpr const char* kOkCancel[] = {"OK", "Cancel"};
constexpr int16_t kOkCancelResults[] = {1, 2};
constexpr const char* kAbortRetryIgnore[] = {"Abort", "Retry", "Ignore"};
constexpr int16_t kAbortRetryIgnoreResults[] = {3, 4, 5};
constexpr const char* kYesNoCancel[] = {"Yes", "No", "Cancel"};
constexpr int16_t kYesNoCancelResults[] = {6, 7, 2};
constexpr const char* kYesNo[] = {"Yes", "No"};
constexpr int16_t kYesNoResults[] = {6, 7};
constexpr const char* kRetryCancel[] = {"Retry", "Cancel"};
constexpr int16_t kRetryCancelResults[] = {4, 2};

// The type's low three bits choose the buttons; 0, 6 and 7 give OK alone.
ButtonSet ButtonsOf(int16_t type) {
  switch (type & 7) {
    case 1: return {kOkCancel, kOkCancelResults};
    case 2: return {kAbortRetryIgnore, kAbortRetryIgnoreResults};
    case 3: return {kYesNoCancel, kYesNoCancelResults};
    case 4: return {kYesNo, kYesNoResults};
    case 5: return {kRetryCancel, kRetryCancelResults};
    default: return {kOk, kOkResults};
  }
}

// 0x10 stop, 0x20 question, 0x30 exclamation, 0x40 information; the other
// values show no icon.
ConsoleDialogIcon IconOf(int16_t type) {
  switch (type & 0x70) {
    case 0x10: return ConsoleDialogIcon::Error;
    case 0x20: return ConsoleDialogIcon::Question;
    case 0x30: return ConsoleDialogIcon::Warning;
    case 0x40: return ConsoleDialogIcon::Information;
    default: return ConsoleDialogIcon::None;
  }
}

// 0x100 makes the second button the default, 0x200 the third; 0 and 0x300
// the first. A default beyond the buttons there are falls back to the first.
int DefaultButtonOf(int16_t type, size_t buttons) {
  int chosen = 0;
  if ((type & 0x300) == 0x100) chosen = 1;
  if ((type & 0x300) == 0x200) chosen = 2;
  return static_cast<size_t>(chosen) < buttons ? chosen : 0;
}

// The text of the last input box's answer.
std::string& KeptAnswer() {
  static auto* answer = new std::string;
  return *answer;
}

}  // namespace

int16_t ShowMessageBoxOn(const char* text, int16_t type, const char* title, FILE* in, FILE* out) {
  ButtonSet buttons = ButtonsOf(type);
  const char* shown = text != nullptr ? text : title != nullptr ? title : "";
  ConsoleDialog dialog{title != nullptr ? title : "", shown, IconOf(type), buttons.names,
                       DefaultButtonOf(type, buttons.names.size())};
  HostBeep();
  int chosen = ConsoleDialogShow(dialog, in, out);
  return buttons.results[static_cast<size_t>(chosen)];
}

int16_t ZwShowMessageBox(const char* text, int16_t type, const char* title) {
  return ShowMessageBoxOn(text, type, title, stdin, stdout);
}

const char* ShowInputBoxOn(const char* prompt, const char* title, const char* defaultText,
                           FILE* in, FILE* out) {
  std::string& kept = KeptAnswer();
  ConsoleInputShow({title != nullptr ? title : "", prompt != nullptr ? prompt : "",
                    defaultText != nullptr ? defaultText : "", kInputCharacters},
                   in, out, &kept);
  return kept.c_str();
}

const char* ZwShowInputBox(const char* prompt, const char* title, const char* defaultText,
                           int16_t, int16_t) {
  return ShowInputBoxOn(prompt, title, defaultText, stdin, stdout);
}
