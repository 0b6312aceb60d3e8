#pragma once
#include <cstdint>

#include "winmodel/wingdi.h"

namespace wm {

// Memory device contexts and what is selected into device contexts. A
// memory DC draws on the bitmap selected into it, at first the stock
// 1 x 1 monochrome bitmap; window and screen DCs (winscreen.h) draw on the
// screen's surface.

// A memory DC; NULL for a dead device context (NULL: the screen).
HDC CreateCompatibleDC(HDC dc);
// A DC of the screen for the driver "DISPLAY"; NULL for any other.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* mode);
// Deletes a memory DC or one of CreateDCA: non-zero; 0 for anything else.
int32_t DeleteDC(HDC dc);

// Selects a bitmap (memory DCs only; one bitmap at most in one DC), a font
// or a brush and answers the one selected before (NULL when none was);
// NULL, selecting nothing, for a dead DC or object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Selects a palette (NULL: none) and answers the previous one.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, int32_t forceBackground);
// The number of entries of the selected palette; 0 without one.
UINT RealizePalette(HDC dc);
// The object of that kind selected into the DC, for tests.
HGDIOBJ GetCurrentObject(HDC dc, HandleKind kind);

// The mapping is kept and answered back; drawing works in device pixels.
// Each answers the previous value through the last argument (when given).
int32_t SetMapMode(HDC dc, int32_t mode);  // the previous mode, 0 on failure
int32_t GetMapMode(HDC dc);
int32_t SetViewportOrgEx(HDC dc, int32_t x, int32_t y, POINT* previous);
int32_t SetWindowExtEx(HDC dc, int32_t x, int32_t y, POINT* previous);
int32_t SetViewportExtEx(HDC dc, int32_t x, int32_t y, POINT* previous);

// Live device contexts of every kind, for tests.
int32_t LiveDeviceContextCount();

}  // namespace wm
