#pragma once
#include <cstdint>

#include "winmodel/wingdi.h"

namespace wm {

// Device-independent bitmaps: uncompressed rows padded to 32 bits, bottom
// row first unless the height is negative. Colour indexes (1, 4 and 8 bits)
// read the colour table; an index past it is black. 16 bits are 5-5-5.

// The bytes of one DIB row.
int64_t DibRowBytes(int64_t width, int32_t bitCount);

// A bitmap of the depth of what the DC draws on, filled from the DIB's
// bits with CBM_INIT. The header must be a 40-byte one of 1, 4, 8, 16, 24
// or 32 bits, BI_RGB, one plane, and the bits must hold every row (the
// caller checks them against the bytes it has). NULL otherwise.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// Sets rows of a bitmap from DIB rows: bits holds `lines` rows of the DIB
// that info's header describes, from its row `start` on (rows counted as
// the DIB stores them: from the bottom unless the height is negative). The
// header must be as CreateDIBitmap takes it, with the bitmap's width and
// height. Answers the rows set, no more than the bitmap has from start on;
// 0 on failure.
int32_t SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                  const BITMAPINFO* info, UINT usage);
// Copies lines rows from row start (counted from the bottom) into bits in
// the format info's header asks for (1, 24 or 32 bits; for 1 bit, white
// pixels are 1 and the colour table is black, white). With NULL bits only
// the header's sizes are filled. Answers the rows copied (non-zero with
// NULL bits); 0 on failure.
int32_t GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
                  UINT usage);

}  // namespace wm
