#pragma once
#include <cstdint>

#include "winmodel/wintypes.h"

namespace wm {

// Dialogs of the model, made from the program's templates
// (winmodel/windialog_template.h): a top-level window of the class "#32770"
// whose window procedure hands every message to the dialog procedure first,
// with the template's controls as child windows. The current presenter
// (winmodel/winpresenter.h) shows the dialog and answers for the user: the
// typed text goes into the edit line, the pressed button sends WM_COMMAND
// (wParam the button's id, lParam its window) to the dialog.

// Creates the dialog, sends it WM_INITDIALOG (lParam: param), then presents
// it and carries out the answers until the dialog procedure calls
// EndDialog. The dialog is then destroyed and EndDialog's result answered;
// 0 when the dialog procedure destroyed the dialog itself, and -1 when
// there is no such template or procedure or the presenter cannot show it
// (the dialog is destroyed again).
intptr_t DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure,
                         LPARAM param);
// A modeless dialog: created and initialised as above, presented once, the
// answer's WM_COMMAND posted to it (pumping the queue delivers it). NULL
// when DialogBoxParamA answers -1.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM param);
// Hides the dialog and ends it with the result (a modal dialog's
// DialogBoxParamA answers it); 0 for a window that is no dialog.
int32_t EndDialog(HWND dialog, intptr_t result);

// The text of the dialog's control of that id, cut to at most size - 1
// bytes on a whole character; answers its length (0 when there is no such
// control).
UINT GetDlgItemTextA(HWND dialog, int32_t id, LPSTR buffer, int32_t size);
int32_t SetDlgItemTextA(HWND dialog, int32_t id, LPCSTR text);

}  // namespace wm
