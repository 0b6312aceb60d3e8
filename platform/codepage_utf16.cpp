#include "platform/codepage_chars.h"
#include "platform/utf8.h"

std::u16string CodePageToUtf16(std::string_view text, bool* ok) {
  const CodePage& page = CurrentCodePage();
  std::u16string wide;
  wide.reserve(text.size());
  bool allConverted = true;
  size_t at = 0;
  while (at < text.size()) {
    char32_t unicode;
    int length = PageDecodeUnicode(page, text.data() + at, text.size() - at, &unicode);
    if (length < 0) {
      allConverted = false;
      ++at;
      continue;
    }
    if (unicode > 0xFFFF) {
      unicode -= 0x10000;
      wide += static_cast<char16_t>(0xD800 + (unicode >> 10));
      wide += static_cast<char16_t>(0xDC00 + (unicode & 0x3FF));
    } else {
      wide += static_cast<char16_t>(unicode);
    }
    at += length == 0 ? 1 : length;  // an embedded NUL is a character too
  }
  if (ok) *ok = allConverted;
  return wide;
}

std::string CodePageFromUtf16(std::u16string_view text, bool* ok) {
  const CodePage& page = CurrentCodePage();
  std::string narrow;
  narrow.reserve(text.size());
  bool allConverted = true;
  for (size_t at = 0; at < text.size(); ++at) {
    char32_t unicode = text[at];
    if (unicode >= 0xD800 && unicode <= 0xDBFF && at + 1 < text.size() &&
        text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
      unicode = 0x10000 + ((unicode - 0xD800) << 10) + (text[++at] - 0xDC00);
    }
    char bytes[4];
    int length = IsUnicodeScalar(unicode) ? PageEncodeUnicode(page, unicode, bytes) : 0;
    if (length == 0) {
      allConverted = false;
      continue;
    }
    narrow.append(bytes, length);
  }
  if (ok) *ok = allConverted;
  return narrow;
}
