/*
 * Unpacks a packed decimal into text one nibble at a time, assigning the caller's string only on
 * success, so a failure leaves it unchanged.
 */
#include "helperlib/packeddecimal.h"

bool PackedDecimalText(const unsigned char* packed, size_t available, int precision, int scale,
                       std::string* text) {
  if (precision < 1 || precision > 31 || scale < 0 || scale > precision) return false;
  // Precision 4 is read as 5 digits, which with the sign nibble fill 5 / 2 + 1 = 3 bytes.
  int digits = precision % 2 == 1 ? precision : precision + 1;
  size_t bytes = size_t(digits / 2 + 1);
  if (bytes > available) return false;
  unsigned char sign = packed[bytes - 1] & 0x0F;
  std::string result(1, sign == 0x0D || sign == 0x0B ? '-' : ' ');
  for (int i = 0; i < digits; ++i) {
    unsigned char byte = packed[i / 2];
    unsigned char digit = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
    if (digit > 9) return false;
    if (i == digits - scale) result += '.';
    result += char('0' + digit);
  }
  if (scale == 0) result += '.';
  *text = std::move(result);
  return true;
}
