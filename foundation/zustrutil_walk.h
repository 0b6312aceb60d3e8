#pragma once
#include <cstdint>

#include "platform/codepage.h"

// How the text utilities walk a NUL-terminated text of the engine's code
// page: by whole characters, through the code-page service.

inline bool ZuSingleBytePage() { return CodePageGetKind() == CodePageKind::SingleByte; }

// Byte length of the character at p: 0 at the NUL, -1 for an invalid sequence.
inline int ZuTextCharLen(const char* p) { return CodePageCharLen(p, SIZE_MAX); }
