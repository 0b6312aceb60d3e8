#pragma once
#include <cstdint>

#include "winmodel/wintypes.h"

namespace wm {

// The virtual screen: 1024 x 768 at 96 dots per inch and 32 bits unless a
// test sets it otherwise. GetDeviceCaps of a device context answers from it.
// Its pixels are 32 bits whatever BITSPIXEL answers; setting the screen
// clears them.

struct ScreenConfig {
  int32_t width = 1024;
  int32_t height = 768;
  int32_t dpiX = 96;
  int32_t dpiY = 96;
  int32_t bitsPerPixel = 32;
};

void SetScreen(const ScreenConfig& config);
const ScreenConfig& Screen();

// A device context of the window, or of the screen for NULL; NULL for a
// handle that is not a window. ReleaseDC frees it: 1, or 0 when it is not
// a device context of that window.
HDC GetDC(HWND window);
int32_t ReleaseDC(HWND window, HDC dc);
// HORZRES, VERTRES, LOGPIXELSX, LOGPIXELSY, BITSPIXEL; 0 for another index
// or a dead device context.
int32_t GetDeviceCaps(HDC dc, int32_t index);

// A pixel of the screen's surface (window and screen DCs draw there);
// 0xFFFFFFFF outside it. For tests.
COLORREF GetScreenPixel(int32_t x, int32_t y);

}  // namespace wm
