#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"

// AppActivate and SendKeys. There is no window system, so no window is
// ever found: both check their arguments, then raise 5 as for a missing
// window.

// Brings the window with exactly that title to the front; an empty title
// raises 5, as does a title no window has.
void ZbiBuiltIn_AppActivate(BiString title);
// Sends the keys to the foreground window; an empty or malformed key string
// raises 5, as does the want of an enabled foreground window.
void ZbiBuiltIn_SendKeys(BiString keys, int32_t wait);
