/*
 * Finds where narrow text can be cut at a byte limit without splitting a character of the current
 * page.
 */
#include "platform/codepage.h"

size_t CodePageWholePrefix(std::string_view text, size_t maxBytes) {
  size_t at = 0;
  while (at < text.size()) {
    int length = CodePageCharLen(text.data() + at, text.size() - at);
    size_t next = at + (length > 0 ? static_cast<size_t>(length) : 1);
    if (next > maxBytes) break;
    at = next;
  }
  return at;
}
