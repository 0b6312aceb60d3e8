#pragma once

#include "winmodel/wintypes.h"

class ZwNativeWindow;

// The layer's own window class "ZKWindow", registered on first use. Its
// window procedure takes the wrapper from the creating slot when the window
// is made, keeps it in window word 0 and in the window map, sends the
// messages to the wrapper's message operations, and unmaps the window when
// it is destroyed.
const char* ZKWindowClass();
// The wrapper whose window of the class is being made; NULL when idle.
void SetCreatingNativeWindow(ZwNativeWindow* wrapper);
// Enters the window in the window map.
void RegisterNativeWindow(wm::HWND window, ZwNativeWindow* wrapper);
