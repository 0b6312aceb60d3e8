#pragma once
#include <cstddef>

// The double-byte blank (the ideographic space, U+3000) that number and date
// text may hold in a multibyte code page: its byte length at p (reading at
// most avail bytes), or 0 when there is none or the code page is single-byte.
int WideBlankLength(const char* p, size_t avail);
