#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "foundation/zuexport.h"

// The foundation's own printf family: positional arguments ("%2$s"), a
// digit-grouping flag ('\''), at most 16 significant digits for floating
// point. 'l' reads long, 's' 'p' 'n' read pointers; the wide conversions 'S'
// and 'C' take char16_t text and characters (use the typed helpers for them,
// since the compiler's format checker does not know char16_t).

extern "C" {
ZU_EXPORT int ZuPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
ZU_EXPORT int ZuFprintf(FILE* stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The buffer has no size: the caller provides room for the text and its NUL.
ZU_EXPORT int ZuSprintf(char* buffer, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
}
int ZuVfprintf(FILE* stream, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));
int ZuVsprintf(char* buffer, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));
// Bounded: stores at most size - 1 characters and a NUL (nothing when size
// is 0); returns the length the whole text would have, or -1. Every
// fixed-size buffer in the system is written through this or ZuSnprintf.
int ZuVsnprintf(char* buffer, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
int ZuSnprintf(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Conversion flags, as the format characters '-', '+', ' ', '#', '0' and
// '\'' set them.
enum ZuFormatFlag : unsigned {
  ZU_FORMAT_LEFT = 1,
  ZU_FORMAT_PLUS = 2,
  ZU_FORMAT_SPACE = 4,
  ZU_FORMAT_ALTERNATE = 8,
  ZU_FORMAT_ZERO = 16,
  ZU_FORMAT_GROUP = 32,
};

// Typed forms of the wide conversions, bounded as ZuSnprintf: "%S" of a
// char16_t text and "%C" of one UTF-16 unit, converted to the engine's code
// page. width 0 and precision -1 mean none; flags are ZuFormatFlag bits.
int ZuFormatWideText(char* buffer, size_t size, const char16_t* text, int width, int precision,
                     unsigned flags);
int ZuFormatWideChar(char* buffer, size_t size, char16_t character, int width, unsigned flags);
