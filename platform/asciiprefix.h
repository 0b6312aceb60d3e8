#pragma once
#include <cstddef>

// The count of bytes below 0x80 at the start of text: where a page keeps
// ASCII (CodePageKeepsAscii), that many characters of one byte each.
size_t AsciiPrefixLength(const char* text, size_t length);
