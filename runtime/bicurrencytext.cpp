/*
 * Splits the scaled integer into whole units and four decimal places without floating point, so no
 * digit is lost to rounding.
 */
#include "runtime/bicurrencytext.h"

#include <charconv>

std::string CurrencyDecimalText(int64_t value) {
  // The magnitude in unsigned arithmetic, so that the most negative value
  // has one too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char digits[24];
  std::string text(value < 0 ? "-" : "");
  text.append(digits, std::to_chars(digits, digits + sizeof digits, magnitude / 10000).ptr);
  unsigned fraction = static_cast<unsigned>(magnitude % 10000);
  // Past this test at least one place is nonzero, so the trimming below cannot leave a bare point.
  if (fraction == 0) return text;
  char places[4];
  // Filling from the right keeps leading zeros: a fraction of 5 becomes "0005".
  for (int place = 3; place >= 0; --place, fraction /= 10)
    places[place] = static_cast<char>('0' + fraction % 10);
  std::string_view kept(places, sizeof places);
  text += '.';
  text += kept.substr(0, kept.find_last_not_of('0') + 1);
  return text;
}
