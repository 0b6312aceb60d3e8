#pragma once
#include <cstdint>

#include "winmodel/wingdi.h"

namespace wm {

// Icons: a monochrome mask and a colour image of one size. Drawn, each
// pixel becomes (pixel AND mask) XOR colour.

// The icon size the system asks for: 32 x 32 for SM_CXICON and SM_CYICON;
// 0 for another index.
int32_t GetSystemMetrics(int32_t index);
// The mask's rows are 1 bit (padded to 16 bits), the colour's as
// GetBitmapBits gives them at planes × bitsPerPixel (1 or 32). NULL for
// another depth or size.
HICON CreateIcon(HINSTANCE instance, int32_t width, int32_t height, uint8_t planes,
                 uint8_t bitsPerPixel, const void* maskBits, const void* colorBits);
// New copies of the mask and colour bitmaps, which the caller deletes.
int32_t GetIconInfo(HICON icon, ICONINFO* info);
int32_t DrawIcon(HDC dc, int32_t x, int32_t y, HICON icon);
int32_t DestroyIcon(HICON icon);
int32_t LiveIconCount();

}  // namespace wm
