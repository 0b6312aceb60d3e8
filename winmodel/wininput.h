#pragma once
#include <cstdint>

#include "winmodel/wintypes.h"

namespace wm {

// Focus, capture, the cursor and the key state of the model, and the input
// script through which tests play the user: pointer moves, buttons and
// keys, each step turned into the messages a user's input would post.

// SetFocus answers the window that had the focus, sending it WM_KILLFOCUS
// and the new one WM_SETFOCUS; a handle that is not a window changes
// nothing and answers NULL.
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetCapture(HWND window);
int32_t ReleaseCapture();
HWND GetCapture();

// The IDC_ shapes, named by number (MakeIntResource).
inline constexpr uint16_t IDC_ARROW = 32512;
inline constexpr uint16_t IDC_IBEAM = 32513;
inline constexpr uint16_t IDC_WAIT = 32514;
inline constexpr uint16_t IDC_CROSS = 32515;
inline constexpr uint16_t IDC_UPARROW = 32516;
inline constexpr uint16_t IDC_SIZEALL = 32646;
inline constexpr uint16_t IDC_SIZENWSE = 32642;
inline constexpr uint16_t IDC_SIZENESW = 32643;
inline constexpr uint16_t IDC_SIZEWE = 32644;
inline constexpr uint16_t IDC_SIZENS = 32645;
inline constexpr uint16_t IDC_NO = 32648;
inline constexpr uint16_t IDC_HAND = 32649;
inline constexpr uint16_t IDC_APPSTARTING = 32650;
inline constexpr uint16_t IDC_HELP = 32651;

// The shared cursor of a system shape (instance NULL); NULL for any other
// name.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Answers the cursor shown before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The IDC_ number of a cursor that LoadCursorA gave, 0 for anything else.
uint16_t CursorShape(HCURSOR cursor);
int32_t SetCursorPos(int32_t x, int32_t y);
int32_t GetCursorPos(POINT* point);

// Bit 15 set while the key (or mouse button) is down; bit 0 toggles on
// each press.
SHORT GetKeyState(int32_t key);
SHORT GetAsyncKeyState(int32_t key);

// The input script: steps queued by a test and played one at a time.
// Pointer steps move the cursor and post WM_MOUSEMOVE; button steps post
// the button's message; both go to the capture window, else the window
// under the pointer, in its client coordinates. Key steps post
// WM_KEYDOWN/WM_KEYUP to the focus window. Every step updates the key state.
void ScriptMove(int32_t x, int32_t y);
void ScriptButton(int32_t button, bool down);  // VK_LBUTTON, VK_RBUTTON or VK_MBUTTON
void ScriptKey(int32_t key, bool down);
void ScriptEscape();  // Esc pressed and released
// Plays the next step; false when the script is done.
bool PlayInputStep();
int32_t PendingInputSteps();

}  // namespace wm
