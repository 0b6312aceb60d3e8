#pragma once
#include <cstdint>

#include "winmodel/wintypes.h"

namespace wm {

// The calls every drawing object answers: brushes, bitmaps, palettes and
// fonts.

// Deletes the object: non-zero; 0 for anything that is not a live object
// of those kinds, and for a bitmap selected into a device context. The
// stock bitmap is never deleted (non-zero all the same).
int32_t DeleteObject(HGDIOBJ object);
// Copies the object's record into the buffer: a BITMAP of a bitmap, a
// LOGFONTA of a font, the 16-bit entry count of a palette. Answers the
// bytes copied; 0 for a dead object or a buffer smaller than the record.
// A NULL buffer answers the record's size.
int32_t GetObjectA(HGDIOBJ object, int32_t size, void* buffer);

}  // namespace wm
