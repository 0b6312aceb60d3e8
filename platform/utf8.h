#pragma once
#include <cstddef>

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Decoding returns the byte count (0 at a NUL), or -1 for an invalid or
// incomplete sequence; encoding needs room for 4 bytes and returns the byte
// count, or 0 for a value that is no Unicode character.
int Utf8Decode(const char* p, size_t avail, char32_t* unicode);
int Utf8Encode(char32_t unicode, char* out);

inline bool IsUnicodeScalar(char32_t unicode) {
  return unicode <= 0x10FFFF && (unicode < 0xD800 || unicode > 0xDFFF);
}
