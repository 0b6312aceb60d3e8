/*
 * Converts between UTF-8 bytes and single Unicode characters. The decoder takes the length and top
 * bits from the lead byte, appends six bits per continuation byte, then checks the result; the
 * encoder splits a value the opposite way.
 */
#include "platform/utf8.h"

int Utf8Decode(const char* p, size_t avail, char32_t* unicode) {
  if (avail == 0) return -1;
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  unsigned lead = bytes[0];
  if (lead < 0x80) {
    *unicode = lead;
    return lead == 0 ? 0 : 1;
  }
  int length;
  char32_t value;
  char32_t smallest;  // below it the form is overlong
  // C0 and C1 are left out because they could only begin overlong forms; leads above F4 would pass
  // U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    // A NUL is no continuation byte, so the walk never passes the end.
    if (static_cast<size_t>(i) >= avail || (bytes[i] & 0xC0) != 0x80) return -1;
    // E2 82 AC goes from 2 to 0x82 to 0x20AC.
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  // Catches what the lead byte cannot show: E0 80 80 is overlong, ED A0 80 is a surrogate and F4
  // 90 80 80 gives 0x110000.
  if (value < smallest || !IsUnicodeScalar(value)) return -1;
  *unicode = value;
  return length;
}

int Utf8Encode(char32_t unicode, char* out) {
  if (!IsUnicodeScalar(unicode)) return 0;
  if (unicode < 0x80) {
    out[0] = static_cast<char>(unicode);
    return 1;
  }
  // Eleven bits fit in two bytes: U+00E9 becomes C3 A9.
  if (unicode < 0x800) {
    out[0] = static_cast<char>(0xC0 | (unicode >> 6));
    out[1] = static_cast<char>(0x80 | (unicode & 0x3F));
    return 2;
  }
  if (unicode < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (unicode >> 12));
    out[1] = static_cast<char>(0x80 | ((unicode >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (unicode & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (unicode >> 18));
  out[1] = static_cast<char>(0x80 | ((unicode >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((unicode >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (unicode & 0x3F));
  return 4;
}
