#pragma once
#include <cstdint>

#include "winmodel/wintypes.h"

namespace wm {

// The system message box of the model, shown through the current presenter
// (winmodel/winpresenter.h).

// Shows the text under the caption (NULL texts count as empty) with what
// the flags ask for. The low three bits choose the buttons (1 to 5:
// OK/Cancel, Abort/Retry/Ignore, Yes/No/Cancel, Yes/No, Retry/Cancel; 0, 6
// and 7 give OK alone); the bits 0x70 the icon (0x10 stop, 0x20 question,
// 0x30 exclamation, 0x40 information, the others none); MB_DEFBUTTON2 and
// MB_DEFBUTTON3 make the second or third button the default, which falls
// back to the first when there are fewer buttons. The box is modal to the
// system with MB_SYSTEMMODAL, else to the task with MB_TASKMODAL, else to
// the owner. Answers the pressed button's
// result (IDOK ... IDNO), or 0 when the box could not be shown.
int32_t MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);

}  // namespace wm
