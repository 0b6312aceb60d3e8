#include "adapter/consolebuiltins.h"
#include "interpreter/bibuiltin.h"

namespace {

// The table's InputBox$ also passes a position, which the console ignores.
BiString InputBoxAt(BiString prompt, BiString title, BiString defaultText, int32_t, int32_t) {
  return ConsoleInputBox(prompt, title, defaultText);
}

BiString EnvironAt(int16_t index) { return ConsoleEnvironIdx(index); }

}  // namespace

void RegisterConsoleBuiltIns() {
  BuiltInHostRoutines host;
  host.beep = ConsoleBeep;
  host.command = ConsoleCommand;
  host.environIdx = EnvironAt;
  host.inputBox = InputBoxAt;
  host.msgBox = ConsoleMsgBox;
  RegisterHostBuiltIns(host);
}
