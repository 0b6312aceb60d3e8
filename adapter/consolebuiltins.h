#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"

// The console versions of the five built-ins that the run-time library
// leaves to its host: MsgBox, InputBox$, Beep, Command$ and Environ$ by
// index, on standard input and output. Inside a server run MsgBox cannot
// wait for an answer: it logs its text and ends the call.

int16_t ConsoleMsgBox(BiString text, int32_t type, BiString title);
BiString ConsoleInputBox(BiString prompt, BiString title, BiString defaultText);
void ConsoleBeep();
BiString ConsoleCommand();
BiString ConsoleEnvironIdx(int32_t index);

// Fills the host slots of the built-in table with the routines above.
void RegisterConsoleBuiltIns();
