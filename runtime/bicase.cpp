/*
 * Changes letter case in page-encoded bytes and in UTF-16 by decoding one character at a time,
 * mapping its code point and encoding it again. Both text functions map through MapCharacterCase,
 * so the two forms follow the same rules. Input that cannot be decoded, or whose mapped form
 * cannot be encoded, is copied as it stands.
 */
#include "runtime/bicase.h"

#include "platform/codepage.h"
#include "values/bitextchars.h"

namespace {

void AppendUtf16(std::u16string& out, char32_t unicode) {
  if (unicode < 0x10000) {
    out += static_cast<char16_t>(unicode);
  } else {
    // For 0x10400 this leaves 0x400, whose upper ten bits give 0xD801 and lower ten 0xDC00.
    unicode -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (unicode >> 10));
    out += static_cast<char16_t>(0xDC00 + (unicode & 0x3FF));
  }
}

// The mapped character in the page's bytes; false when it has none there.
bool EncodeInPage(char32_t unicode, std::string& out) {
  std::u16string wide;
  AppendUtf16(wide, unicode);
  bool ok = false;
  std::string bytes = CodePageFromUtf16(wide, &ok);
  if (!ok || bytes.empty()) return false;
  out += bytes;
  return true;
}

}  // namespace

char32_t MapCharacterCase(char32_t unicode, TextCase to) {
  return to == TextCase::Lower ? CodePageToLower(unicode) : CodePageToUpper(unicode);
}

std::string MapTextCase(std::string_view text, TextCase to) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    char32_t unicode = 0;
    int length = CodePageDecodeUnicode(text.data() + at, text.size() - at, &unicode);
    if (length > 0) {
      char32_t mapped = MapCharacterCase(unicode, to);
      // EncodeInPage appends only on success, so the original bytes never follow a half-written
      // character.
      if (mapped == unicode || !EncodeInPage(mapped, out)) out.append(text.substr(at, length));
      at += static_cast<size_t>(length);
    } else {
      out += text[at++];
    }
  }
  return out;
}

std::u16string MapWideCase(std::u16string_view text, TextCase to) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t units = WideCharacterUnits(text, at);
    char32_t unicode = text[at];
    if (units == 2) unicode = 0x10000 + ((unicode - 0xD800) << 10) + (text[at + 1] - 0xDC00);
    // Half a surrogate pair is no character, so it bypasses the mapping and keeps its place.
    bool lone = units == 1 && unicode >= 0xD800 && unicode <= 0xDFFF;
    if (lone) out += text[at];
    else AppendUtf16(out, MapCharacterCase(unicode, to));
    at += units;
  }
  return out;
}
