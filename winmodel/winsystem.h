#pragma once
#include <cstdint>

#include "winmodel/wintypes.h"

namespace wm {

// The model's beep and help viewer.

// Beeps through the console (platform/console_dialog.h: only on a terminal)
// and counts the call; always non-zero.
int32_t MessageBeep(UINT type);
int32_t BeepCount();

// There is no help viewer: always 0 (failure).
int32_t WinHelpA(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data);

// Puts the model back as it starts: every window destroyed, the queue, the
// focus, the capture, the cursor, the key state and the input script
// emptied, the default screen, the device contexts of windows and of the
// screen released. Drawing objects and memory DCs stay. For tests.
void ResetModel();

}  // namespace wm
