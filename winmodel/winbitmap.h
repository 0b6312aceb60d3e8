#pragma once
#include <cstdint>

#include "winmodel/wingdi.h"

namespace wm {

// Device bitmaps: 32 bits per pixel (blue, green, red, 0 in memory) or
// 1 (the high bit first, 1 white), each row padded to 16 bits. A side is
// 1 to 32767 pixels and a bitmap at most 2^26 pixels.

// Whether a bitmap of the size can be made: both sides within 1 to 32767
// and at most 2^26 pixels.
bool FitsBitmap(int32_t width, int32_t height);
// A bitmap of 1 or 32 bits (planes × bits), its rows from bits when given,
// else black; NULL for another depth or size.
HBITMAP CreateBitmap(int32_t width, int32_t height, UINT planes, UINT bitsPerPixel,
                     const void* bits);
// A black bitmap of the depth of what the DC draws on (the screen: 32).
HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height);
// Copies at most count bytes of the bitmap's rows; answers the bytes
// copied, 0 for a dead bitmap.
int32_t GetBitmapBits(HBITMAP bitmap, int32_t count, void* bits);
int32_t LiveBitmapCount();
// The bytes of one row as GetBitmapBits and CreateBitmap take it.
int32_t DeviceRowBytes(int32_t width, int32_t bitsPerPixel);

// Palettes: their entries, kept as given.
HPALETTE CreatePalette(const LOGPALETTE* palette);
// Copies up to count entries from start; answers how many.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
int32_t LivePaletteCount();

}  // namespace wm
