#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/console_dialog.h"  // HostBeep, the beep before a message box

// MsgBox and InputBox of the console host, shown as text on the console
// (platform/console_dialog.h): there is no window system. An answer is read
// from the input stream when it is a terminal; otherwise the default button
// is taken.

// Shows the text (or, when it is NULL, the title) under the caption title
// with the buttons and icon that the MsgBox type asks for, after a beep.
// Returns the pressed button's result: 1 OK, 2 Cancel, 3 Abort, 4 Retry,
// 5 Ignore, 6 Yes, 7 No.
int16_t ZwShowMessageBox(const char* text, int16_t type, const char* title);
// The same on the given streams.
int16_t ShowMessageBoxOn(const char* text, int16_t type, const char* title, FILE* in, FILE* out);

// Shows the prompt under the caption title with an edit line preset with
// the default text (NULL texts count as empty); x and y (twips) have no
// meaning on the console. Returns the text of the answer: at most 254
// characters, empty after Cancel. It stays valid until the next call.
const char* ZwShowInputBox(const char* prompt, const char* title, const char* defaultText,
                           int16_t x, int16_t y);
// The same on the given streams.
const char* ShowInputBoxOn(const char* prompt, const char* title, const char* defaultText,
                           FILE* in, FILE* out);
