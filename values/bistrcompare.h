#pragma once
#include <cstdint>

// Order of two String values: negative, 0 or positive. Without Option
// Compare Text by bytes; with it, ignoring case (byte by byte in a
// single-byte page, by the locale's collation of the lower-cased texts in a
// multibyte one). Temporary texts are freed.
int32_t CompareStrings(char* a, uint32_t lengthA, char* b, uint32_t lengthB);
