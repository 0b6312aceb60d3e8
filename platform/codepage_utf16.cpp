/*
 * Converts text between the current code page and UTF-16. Two internal loops, ToUtf16 and
 * FromUtf16, do the work, and the public functions only choose a direction and whether undecodable
 * bytes are kept. Where the page's asciiSame flag is set, both loops copy whole ASCII runs in bulk
 * and pass only the other characters to the page's decoder or encoder. A character that cannot be
 * converted does not stop a loop: it clears the flag reported through ok, and conversion goes on.
 */
#include <string>

#include "platform/asciiprefix.h"
#include "platform/codepage_chars.h"
#include "platform/utf8.h"

namespace {

// The lone low surrogates that stand for the undecodable bytes 0x80 to 0xFF
// in the lossless conversions.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

// UTF-16 units from `at` on that are ASCII (0 to 127).
size_t AsciiRun(std::u16string_view units, size_t at) {
  size_t end = at;
  while (end < units.size() && units[end] < 0x80) ++end;
  return end - at;
}

// Appends count units converted one for one (ASCII in a page that keeps it).
template <typename To, typename From>
void AppendAscii(std::basic_string<To>& out, const From* units, size_t count) {
  size_t old = out.size();
  out.resize(old + count);
  for (size_t i = 0; i < count; ++i) out[old + i] = static_cast<To>(units[i]);
}

std::u16string ToUtf16(std::string_view text, bool escape, bool* ok) {
  const CodePage& page = CurrentCodePage();
  std::u16string wide;
  wide.reserve(text.size());
  bool allConverted = true;
  size_t at = 0;
  while (at < text.size()) {
    if (page.asciiSame) {
      size_t run = AsciiPrefixLength(text.data() + at, text.size() - at);
      AppendAscii(wide, text.data() + at, run);
      at += run;
      if (at == text.size()) break;
    }
    char32_t unicode;
    int length = PageDecodeUnicode(page, text.data() + at, text.size() - at, &unicode);
    if (length < 0) {
      allConverted = false;
      auto byte = static_cast<unsigned char>(text[at++]);
      // Byte 0x9D, for example, becomes 0xDC9D, which FromUtf16 turns back into 0x9D. Without
      // escape the byte leaves no trace in the result.
      if (escape && byte >= 0x80) wide += static_cast<char16_t>(kEscapeBase + byte);
      continue;
    }
    if (unicode > 0xFFFF) {
      // Above 0xFFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper bits
      // 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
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

std::string FromUtf16(std::u16string_view text, bool escape, bool* ok) {
  const CodePage& page = CurrentCodePage();
  std::string narrow;
  narrow.reserve(text.size());
  bool allConverted = true;
  for (size_t at = 0; at < text.size(); ++at) {
    if (page.asciiSame) {
      size_t run = AsciiRun(text, at);
      AppendAscii(narrow, text.data() + at, run);
      at += run;
      // The run may reach the end of the text, and then there is no unit left to read at this
      // index.
      if (at == text.size()) break;
    }
    char32_t unicode = text[at];
    // Pairs are tested before escapes, so a unit from 0xDC80 to 0xDCFF counts as an escaped byte
    // only when no high surrogate claims it.
    if (unicode >= 0xD800 && unicode <= 0xDBFF && at + 1 < text.size() &&
        text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
      unicode = 0x10000 + ((unicode - 0xD800) << 10) + (text[++at] - 0xDC00);
    } else if (escape && unicode >= kFirstEscape && unicode <= kLastEscape) {
      narrow += static_cast<char>(unicode - kEscapeBase);
      continue;
    }
    char bytes[4];
    // A surrogate left over here is not a scalar value, so it never reaches the encoder and is
    // skipped as unconvertible.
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

}  // namespace

std::u16string CodePageToUtf16(std::string_view text, bool* ok) { return ToUtf16(text, false, ok); }

std::string CodePageFromUtf16(std::u16string_view text, bool* ok) {
  return FromUtf16(text, false, ok);
}

std::u16string CodePageToUtf16Lossless(std::string_view text) { return ToUtf16(text, true, nullptr); }

std::string CodePageFromUtf16Lossless(std::u16string_view text) {
  return FromUtf16(text, true, nullptr);
}
