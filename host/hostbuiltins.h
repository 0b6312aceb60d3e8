#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"

// The console host's routines for the five built-ins that the run-time
// library leaves to its host. Beep, MsgBox and InputBox$ go through the
// window layer's beep, message box and input dialog (window/zwshowdialogs.h);
// Command$ and Environ$ by index are the adapter's console routines (the
// host keeps no command line for BASIC code either).

// The simple beep.
void ZbiBuiltIn_SystemBeep();
// MsgBox: the box's result, 1 to 7. Temporary text and title are freed.
int16_t ZbiBuiltIn_DialogMsgBox(BiString text, int32_t type, BiString title);
// InputBox$: the answer as a temporary copy, or the empty String (also
// after Cancel). The temporary arguments are freed. x and y (twips) are
// clamped to 16 bits, never wrapped; a negative one leaves the position to
// the dialog.
BiString ZbiBuiltIn_DialogInputBox(BiString prompt, BiString title, BiString defaultText,
                                   int32_t x, int32_t y);

// Fills the five host slots of the built-in table with the host's routines.
void RegisterTavrunBuiltIns();
