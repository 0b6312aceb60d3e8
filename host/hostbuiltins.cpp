#include "host/hostbuiltins.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "adapter/consolebuiltins.h"
#include "interpreter/bibuiltin.h"
#include "values/bistringvalue.h"
#include "window/zwshowdialogs.h"
#include "winmodel/winsystem.h"

namespace {

std::string TextOf(const BiString& value) {
  return value.text != nullptr ? std::string(value.text, value.length & BiStringLengthMask)
                               : std::string();
}

// Takes the text of a String argument and frees it when it is temporary.
std::string TakeText(const BiString& value) {
  std::string text = TextOf(value);
  FreeTemporaryString(value.text, value.length);
  return text;
}

BiString EnvironEntry(int16_t index) { return ConsoleEnvironIdx(index); }

// A position of 32 bits as the 16 bits of the dialog: clamped, never
// wrapped, so that a large value never turns negative (the default).
int16_t Position16(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace

void ZbiBuiltIn_SystemBeep() { wm::MessageBeep(0xFFFFFFFFu); }

int16_t ZbiBuiltIn_DialogMsgBox(BiString text, int32_t type, BiString title) {
  std::string shown = TakeText(text), caption = TakeText(title);
  return ZwShowMessageBox(nullptr, shown.c_str(), static_cast<int16_t>(type), caption.c_str());
}

BiString ZbiBuiltIn_DialogInputBox(BiString prompt, BiString title, BiString defaultText,
                                   int32_t x, int32_t y) {
  std::string asked = TakeText(prompt), caption = TakeText(title), preset = TakeText(defaultText);
  const char* answer = ZwShowInputBox(nullptr, asked.c_str(), caption.c_str(), preset.c_str(),
                                      Position16(x), Position16(y));
  if (answer[0] == '\0') return BiString{SharedEmptyText(), 0, 0};
  return TemporaryStringOf(answer);
}

void RegisterTavrunBuiltIns() {
  BuiltInHostRoutines host;
  host.beep = ZbiBuiltIn_SystemBeep;
  host.command = ConsoleCommand;
  host.environIdx = EnvironEntry;
  host.inputBox = ZbiBuiltIn_DialogInputBox;
  host.msgBox = ZbiBuiltIn_DialogMsgBox;
  RegisterHostBuiltIns(host);
}
