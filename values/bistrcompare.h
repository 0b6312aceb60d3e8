#pragma once
#include <cstdint>
#include <string_view>

// The order of two texts as the comparison operators see it, for String and
// Variant operands alike: byte by byte, or, under Option Compare Text of the
// running module, without regard to case (per byte in a single-byte page, by
// the locale's collation of the lower-cased texts in a multibyte page).
// Both texts count over their full lengths, embedded NULs included; a text
// that is a prefix of the other sorts first. Negative, 0 or positive.
int32_t OrderTexts(std::string_view a, std::string_view b);
// The order of two String values by OrderTexts; temporary texts are freed.
int32_t CompareStrings(char* a, uint32_t lengthA, char* b, uint32_t lengthB);
