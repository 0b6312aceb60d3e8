#pragma once
#include <cstdint>

#include "winmodel/wintypes.h"

// Colours of the window layer: a 32-bit value is an RGB value 0 to
// 0xFFFFFF with bit 31 clear, or with bit 31 set a system colour whose index
// is the low 31 bits (valid below 21). Solid brushes are shared per colour
// value through a process-wide cache with use counts.

inline bool ZwIsSystemColor(int32_t color) { return color < 0; }
inline int32_t ZwSystemColorIndex(int32_t color) { return color & 0x7FFFFFFF; }

// The RGB value: a system colour's, 0 for an index of 21 or more, else the
// colour itself.
wm::COLORREF ResolveColor(int32_t color);
// The colour's shared brush, its use count + 1 (a new brush of the resolved
// colour on first use); NULL when the model refuses a brush.
wm::HBRUSH GetColorBrush(int32_t color);
// Use count - 1; at 0 the brush is deleted and leaves the cache.
void ReleaseColorBrush(int32_t color);
// The cached brush; NULL when none.
wm::HBRUSH LookupColorBrush(int32_t color);
