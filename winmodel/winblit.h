#pragma once
#include <cstdint>

#include "winmodel/wingdi.h"

namespace wm {

// Drawing on device contexts, in device pixels, clipped to what each DC
// draws on. A colour drawn on a 1-bit surface is white only when it is
// white.

// Copies a rectangle with SRCCOPY, SRCAND or SRCINVERT; 0 for another
// operation or a dead DC.
int32_t BitBlt(HDC target, int32_t x, int32_t y, int32_t width, int32_t height, HDC source,
               int32_t sourceX, int32_t sourceY, DWORD rop);
// The same, scaled to the target rectangle by nearest pixel; sizes must be
// above 0.
int32_t StretchBlt(HDC target, int32_t x, int32_t y, int32_t width, int32_t height, HDC source,
                   int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                   DWORD rop);
// Paints the rectangle (right and bottom excluded) with a solid brush.
int32_t FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Inverts every other pixel of the rectangle's border; a second call
// takes it away again.
int32_t DrawFocusRect(HDC dc, const RECT* rect);

// 0xFFFFFFFF outside the surface or for a dead DC.
COLORREF GetPixel(HDC dc, int32_t x, int32_t y);
// The colour set (as the surface holds it); 0xFFFFFFFF when nothing was.
COLORREF SetPixel(HDC dc, int32_t x, int32_t y, COLORREF color);

}  // namespace wm
