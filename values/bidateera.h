#pragma once
#include <array>
#include <cstdint>

#include "values/bidate.h"

// The Japanese eras of dates in double-byte code pages: each era's year 1
// is the Gregorian year base + 1, and the era runs over a span of day
// serials; the names come from the localized era words.

struct JapaneseEra {
  int baseYear;      // Gregorian year = era year + base
  int32_t firstDay;  // serials of the era's first and last days
  int32_t lastDay;
};

inline constexpr int kEraCount = 4;

inline constexpr std::array<JapaneseEra, kEraCount> kJapaneseEras = {{
    {1867, -11435, 4594},  // 8 September 1868 to 29 July 1912
    {1911, 4595, 9855},
    {1925, 9856, 32515},
    {1988, 32516, kSerialMax},  // from 8 January 1989
}};

// The era of a day serial; -1 before the first era.
inline int EraOfDay(int64_t day) {
  for (int era = kEraCount - 1; era >= 0; --era)
    if (day >= kJapaneseEras[era].firstDay) return era;
  return -1;
}
