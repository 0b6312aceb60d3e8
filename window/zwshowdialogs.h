#pragma once
#include <cstdint>

class GuiComponent;

// MsgBox and InputBox of the window layer. The owner may be NULL (the
// console host passes none): the box then has no owner window.

// Beeps, then shows the text (or, when it is NULL, the title) under the
// caption title with the buttons, icon and default button that the MsgBox
// type asks for: task modal, or system modal with bit 0x1000. Returns the
// pressed button's result: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore,
// 6 Yes, 7 No; 2 when the box cannot be shown.
int16_t ZwShowMessageBox(GuiComponent* owner, const char* text, int16_t type, const char* title);

// Shows the input dialog: the prompt under the caption title, the edit
// line preset with the default text (NULL texts count as empty) and the
// buttons OK and Cancel, captioned from the message catalog. x and y
// (twips) place it when both are 0 or more and do not both come to pixel
// 0; otherwise it is centred on the screen. Returns the text of the
// answer: at most 254 bytes, cut on a whole character; empty after Cancel
// or when the dialog cannot be created. It stays valid until the next call.
const char* ZwShowInputBox(GuiComponent* owner, const char* prompt, const char* title,
                           const char* defaultText, int16_t x, int16_t y);
