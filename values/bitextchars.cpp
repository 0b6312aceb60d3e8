#include "values/bitextchars.h"

#include <algorithm>

#include "platform/asciiprefix.h"
#include "platform/codepage.h"

bool SingleBytePage() { return CodePageGetKind() == CodePageKind::SingleByte; }

uint32_t CharacterBytesAt(const char* p, uint32_t avail) {
  int length = CodePageCharLen(p, avail);
  return length > 0 ? static_cast<uint32_t>(length) : 1;
}

uint32_t CharacterOffset(const char* text, uint32_t length, uint32_t count) {
  if (SingleBytePage()) return count < length ? count : length;
  bool keepsAscii = CodePageKeepsAscii();
  uint32_t at = 0;
  while (count > 0 && at < length) {
    if (keepsAscii) {
      // A run of ASCII bytes is as many characters.
      uint32_t run = static_cast<uint32_t>(AsciiPrefixLength(text + at, std::min(count, length - at)));
      at += run;
      count -= run;
      if (count == 0 || at == length) break;
    }
    at += CharacterBytesAt(text + at, length - at);
    --count;
  }
  return at;
}

uint32_t CharactersFitting(const char* text, uint32_t length, uint32_t limit) {
  if (SingleBytePage()) return limit < length ? limit : length;
  uint32_t at = 0;
  while (at < length) {
    uint32_t next = at + CharacterBytesAt(text + at, length - at);
    if (next > limit) break;
    at = next;
  }
  return at;
}

size_t WideCharacterUnits(std::u16string_view text, size_t i) {
  bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
  return high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF ? 2 : 1;
}

size_t WideCharacterOffset(std::u16string_view text, size_t count) {
  size_t at = 0;
  for (; count > 0 && at < text.size(); --count) at += WideCharacterUnits(text, at);
  return at;
}

size_t WideCharacterCount(std::u16string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); ++count) at += WideCharacterUnits(text, at);
  return count;
}
