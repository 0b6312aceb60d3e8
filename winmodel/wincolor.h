#pragma once
#include <cstdint>

#include "winmodel/wingdiobject.h"
#include "winmodel/wintypes.h"

namespace wm {

// The model's 21 system colours (indexes 0 to 20) and its solid brushes.

// The colour of a system colour index; 0 outside 0 to 20.
COLORREF GetSysColor(int32_t index);
HBRUSH CreateSolidBrush(COLORREF color);
// The colour a live brush paints with, for tests; 0 otherwise.
COLORREF BrushColor(HBRUSH brush);
int32_t LiveBrushCount();

}  // namespace wm
