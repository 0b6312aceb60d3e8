#pragma once
#include <cstdint>
#include <string_view>

// The order of two texts: byte by byte, or, ignoring case, per byte folded
// to lower case in a single-byte page and by the locale's collation of the
// lower-cased texts in a multibyte page. Both texts count over their full
// lengths, embedded NULs included; a text that is a prefix of the other
// sorts first. Negative, 0 or positive.
int32_t CompareTexts(std::string_view a, std::string_view b, bool ignoreCase);
// The order as the comparison operators see it, for String and Variant
// operands alike: CompareTexts, ignoring case under Option Compare Text of
// the running module.
int32_t OrderTexts(std::string_view a, std::string_view b);
// The order of two String values by OrderTexts; temporary texts are freed.
int32_t CompareStrings(char* a, uint32_t lengthA, char* b, uint32_t lengthB);
