/*
 * Reads and writes single characters of a code page, branching on the page's kind: UTF-8 goes to
 * the UTF-8 routines, bytes that stand alone are looked up in the page's tables, and longer
 * characters go through the C library under the page's locale. The functions that take a page also
 * work on one that is still being loaded; the public ones pass the current page. Readers return 0
 * at a NUL and -1 for no character, while writers return 0 for no character and 1 for NUL.
 */
#include <algorithm>
#include <climits>
#include <cwchar>

#include "platform/codepage_chars.h"
#include "platform/utf8.h"

namespace {

// A character of a double-byte page that begins with a lead byte, read by
// the charset.
int DecodeLongChar(const CodePage& page, const char* p, size_t avail, char32_t* unicode) {
  EngineLocaleScope scope(page.locale);
  // A fresh state for each call, so an incomplete sequence leaves nothing behind for the next one.
  std::mbstate_t state{};
  wchar_t wide;
  size_t length = std::mbrtowc(&wide, p, std::min(avail, size_t{MB_LEN_MAX}), &state);
  if (length == 0 || length > MB_LEN_MAX) return -1;  // also (size_t)-1 and -2
  *unicode = static_cast<char32_t>(wide);
  return static_cast<int>(length);
}

int EncodeLongChar(const CodePage& page, char32_t unicode, char* out) {
  EngineLocaleScope scope(page.locale);
  std::mbstate_t state{};
  // wcrtomb may write up to MB_LEN_MAX bytes, but out has room for 4, so the bytes are checked
  // here first.
  char bytes[MB_LEN_MAX];
  size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(unicode), &state);
  if (length == 0 || length > 4) return 0;  // also (size_t)-1
  std::copy_n(bytes, length, out);
  return static_cast<int>(length);
}

}  // namespace

int PageDecodeUnicode(const CodePage& page, const char* p, size_t avail, char32_t* unicode) {
  if (page.kind == CodePageKind::Utf8) return Utf8Decode(p, avail, unicode);
  if (avail == 0) return -1;
  auto byte = static_cast<unsigned char>(*p);
  // NUL is settled before the tables, since its length must be 0 and not the 1 of other single
  // bytes.
  if (byte == 0) {
    *unicode = 0;
    return 0;
  }
  if (page.leadByte[byte]) return DecodeLongChar(page, p, avail, unicode);
  if (page.byteUnicode[byte] == NoUnicode) return -1;
  *unicode = page.byteUnicode[byte];
  return 1;
}

int PageCharLen(const CodePage& page, const char* p, size_t avail) {
  if (page.kind == CodePageKind::SingleByte) {
    // Every byte is a character, even one the charset leaves unassigned.
    if (avail == 0) return -1;
    return *p == 0 ? 0 : 1;
  }
  char32_t unicode;
  return PageDecodeUnicode(page, p, avail, &unicode);
}

int PageEncodeUnicode(const CodePage& page, char32_t unicode, char* out) {
  if (unicode == 0) {
    out[0] = 0;
    return 1;
  }
  switch (page.kind) {
    case CodePageKind::Utf8:
      return Utf8Encode(unicode, out);
    case CodePageKind::SingleByte: {
      auto found = page.unicodeByte.find(unicode);
      if (found == page.unicodeByte.end()) return 0;
      out[0] = static_cast<char>(found->second);
      return 1;
    }
    case CodePageKind::DoubleByte:
      return IsUnicodeScalar(unicode) ? EncodeLongChar(page, unicode, out) : 0;
  }
  return 0;
}

int CodePageCharLen(const char* p, size_t avail) {
  return PageCharLen(CurrentCodePage(), p, avail);
}

int CodePageDecodeUnicode(const char* p, size_t avail, char32_t* unicode) {
  return PageDecodeUnicode(CurrentCodePage(), p, avail, unicode);
}

int CodePageDecode(const char* p, size_t avail, unsigned* code) {
  const CodePage& page = CurrentCodePage();
  if (page.kind == CodePageKind::Utf8) {
    char32_t unicode;
    int length = Utf8Decode(p, avail, &unicode);
    if (length >= 0) *code = unicode;
    return length;
  }
  int length = PageCharLen(page, p, avail);
  if (length < 0) return length;
  unsigned value = 0;
  // In GBK the bytes B0 A1 give 0xB0 * 256 + 0xA1 = 0xB0A1; a NUL has length 0 and gives 0.
  for (int i = 0; i < length; ++i) value = value << 8 | static_cast<unsigned char>(p[i]);
  *code = value;
  return length;
}

int CodePageEncode(unsigned code, char* out) {
  if (code == 0) {
    out[0] = 0;
    return 1;
  }
  const CodePage& page = CurrentCodePage();
  if (page.kind == CodePageKind::Utf8) return Utf8Encode(code, out);
  int length = 1;
  while (length < 4 && code >> (8 * length) != 0) ++length;
  // Highest byte first, undoing CodePageDecode: 0xB0A1 becomes B0 A1. A code such as 0x4142
  // becomes "AB", whose first character is one byte long and not two, so it is refused, though out
  // has been written.
  for (int i = 0; i < length; ++i) out[i] = static_cast<char>(code >> (8 * (length - 1 - i)));
  // The bytes must make exactly one character of the page.
  return PageCharLen(page, out, length) == length ? length : 0;
}
