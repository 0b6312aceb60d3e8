#pragma once
#include <cstddef>

#include "platform/codepage_page.h"

// Character reading and writing in a given page; the public functions apply
// them to the engine's current page.
int PageCharLen(const CodePage& page, const char* p, size_t avail);
int PageDecodeUnicode(const CodePage& page, const char* p, size_t avail, char32_t* unicode);
// Writes the page's bytes for a Unicode character (room for 4 bytes);
// returns the byte count, 0 when the page has no such character.
int PageEncodeUnicode(const CodePage& page, char32_t unicode, char* out);
