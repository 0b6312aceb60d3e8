#pragma once
#include <cstdint>
#include <string>

// The decimal text of a Currency value (a count of 1/10000 units): the
// digits with "." before the last four, trailing zeros of those four
// dropped (with the "." when all four are zero), "0" before the point of a
// value below 1 in magnitude, "-" before a negative value; the most negative
// value is printed exactly. 1.5 -> "1.5", 2 -> "2", 0.0005 -> "0.0005".
std::string CurrencyDecimalText(int64_t value);
