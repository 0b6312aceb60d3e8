#include "foundation/zuboundedformat.h"

#include <cstring>

#include "foundation/zuformat.h"
#include "platform/codepage.h"

int ZuFormatBounded(char* buffer, size_t size, const char* format, va_list args) {
  int full = ZuVsnprintf(buffer, size, format, args);
  if (full < 0) {
    buffer[0] = '\0';
    return 0;
  }
  size_t stored = strlen(buffer);
  if (static_cast<size_t>(full) == stored) return full;
  // Cut: the last character may be incomplete. Walk whole characters and end
  // the text before one that runs past the end.
  const size_t maxChar = static_cast<size_t>(CodePageMaxCharLen());
  size_t at = 0;
  while (at < stored) {
    int length = CodePageCharLen(buffer + at, stored - at);
    if (length <= 0 && stored - at < maxChar) break;
    at += length > 0 ? static_cast<size_t>(length) : 1;
  }
  buffer[at] = '\0';
  return static_cast<int>(at);
}
