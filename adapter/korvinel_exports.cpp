/*
 * Forwards each exported console call unchanged to its Console function; the definitions get C
 * linkage only from the declarations in korvinel_console.h, so that include must stay.
 */
#include "adapter/consolebuiltins.h"
#include "adapter/korvinel_console.h"

// The console built-ins under the names a host links to.

int16_t ZbiBuiltIn_MsgBox(BiString text, int32_t type, BiString title) {
  return ConsoleMsgBox(text, type, title);
}

BiString ZbiBuiltIn_InputBox_(BiString prompt, BiString title, BiString defaultText) {
  return ConsoleInputBox(prompt, title, defaultText);
}

void ZbiBuiltIn_Beep() { ConsoleBeep(); }

BiString ZbiBuiltIn_Command_() { return ConsoleCommand(); }

BiString ZbiBuiltIn_EnvironIdx(int32_t index) { return ConsoleEnvironIdx(index); }
