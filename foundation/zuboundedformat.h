#pragma once
#include <cstdarg>
#include <cstddef>

// Formats (ZuVsnprintf) into a fixed buffer of size bytes (size > 0); a text
// that does not fit is cut after its last whole character, so no multibyte
// character is ever split. Returns the stored length.
int ZuFormatBounded(char* buffer, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
