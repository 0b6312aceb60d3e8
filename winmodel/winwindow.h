#pragma once
#include <cstdint>

#include "winmodel/wintypes.h"

namespace wm {

// Windows of the model: a tree of windows, each with a class, a style, a
// text, a rectangle (in its parent's client coordinates, the screen's for a
// top-level window), enabled and visible flags, a place in its siblings'
// z-order (first is top) and pointer-wide window words. A window has no
// frame: its client area is the whole window.

struct WNDCLASSA {
  WNDPROC lpfnWndProc;
  int32_t cbWndExtra;  // bytes of window words read with offsets 0, 8, ...
  LPCSTR lpszClassName;
};

struct CREATESTRUCTA {
  void* lpCreateParams;
  HWND hwndParent;
  HMENU hMenu;
  int32_t cy, cx, y, x;
  DWORD style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
};

// Registers a class (its name compared without regard to ASCII case);
// 0 when the name is taken or missing. The classes "BUTTON", "EDIT" and
// "STATIC" exist from the start and answer every message with
// DefWindowProcA.
uint16_t RegisterClassA(const WNDCLASSA* windowClass);
int32_t UnregisterClassA(LPCSTR className);

// Creates the window, sends it WM_CREATE (lParam: the CREATESTRUCTA) and
// answers NULL, the window destroyed again, when the class is unknown, the
// parent is not a window or WM_CREATE answers -1. A child window (WS_CHILD)
// needs a parent; its menu argument is its id.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int32_t x,
                     int32_t y, int32_t width, int32_t height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param);
// Sends WM_DESTROY to the window and then to its descendants, WM_NCDESTROY
// to each, and forgets them: the handles are dead for good, their posted
// messages dropped, focus and capture on them cleared.
int32_t DestroyWindow(HWND window);
int32_t IsWindow(HWND window);
HWND GetParent(HWND window);

int32_t SetWindowTextA(HWND window, LPCSTR text);
int32_t GetWindowTextA(HWND window, LPSTR buffer, int32_t size);
LONG_PTR SetWindowLongPtrA(HWND window, int32_t index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND window, int32_t index);
HWND GetDlgItem(HWND dialog, int32_t id);

// Geometry; GetWindowRect answers screen coordinates, GetClientRect the
// client area from (0, 0). Moves and sizes send WM_MOVE and WM_SIZE.
int32_t MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t repaint);
int32_t SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t cx,
                     int32_t cy, UINT flags);
int32_t GetWindowRect(HWND window, RECT* rect);
int32_t GetClientRect(HWND window, RECT* rect);
// The window's children, or the top-level windows for NULL, top first.
int32_t GetZOrder(HWND parent, HWND* windows, int32_t capacity);

// EnableWindow answers whether the window was disabled before (and sends
// WM_ENABLE on a change); ShowWindow whether it was visible before.
int32_t EnableWindow(HWND window, int32_t enable);
int32_t IsWindowEnabled(HWND window);
int32_t ShowWindow(HWND window, int32_t command);
int32_t IsWindowVisible(HWND window);

// Painting: InvalidateRect marks the window (a NULL rectangle: all of it);
// UpdateWindow sends WM_PAINT to a marked window and clears the mark.
int32_t InvalidateRect(HWND window, const RECT* rect, int32_t erase);
int32_t UpdateWindow(HWND window);
// Whether the window is marked for painting (for tests).
int32_t IsInvalid(HWND window);

// Keeps WM_SETTEXT's text and WM_SETFONT's font (WM_GETFONT answers it).
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int32_t PtInRect(const RECT* rect, POINT point);

// The deepest visible window under a screen point, NULL when none.
HWND WindowFromPoint(POINT point);

}  // namespace wm
