#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The text of a packed decimal of the precision and scale: a sign ("-" for
// the sign nibbles 0xD and 0xB, else a blank), every digit (an even
// precision has a leading pad digit) and a "." before the last `scale`
// digits (after the last one for a scale of 0). False when the precision
// is outside 1 to 31, the scale outside 0 to the precision, a digit nibble
// is above 9, or the packed value is longer than `available` bytes.
bool PackedDecimalText(const unsigned char* packed, size_t available, int precision, int scale,
                       std::string* text);
