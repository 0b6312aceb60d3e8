/*
 * Finds character boundaries in code-page bytes and UTF-16 units, and encodes numeric codes as
 * characters. The byte walkers advance by CharacterBytesAt, whose result is at least 1, so they
 * get past invalid bytes; in a single-byte page they only clamp to the length. The wide walkers
 * take the surrogate-free start in one go, then step by WideCharacterUnits.
 */
#include "values/bitextchars.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/asciiprefix.h"
#include "platform/codepage.h"

bool SingleBytePage() { return CodePageGetKind() == CodePageKind::SingleByte; }

namespace {

constexpr int64_t kLowestNegativeCode = -32768;
constexpr int64_t kLargestSingleByteCode = 0xFF;
constexpr int64_t kLargestDoubleByteCode = 0xFFFF;
constexpr int64_t kLargestCodePoint = 0x10FFFF;

bool IsUnicodeNoncharacter(int64_t code) {
  return (code >= 0xFDD0 && code <= 0xFDEF) || code == 0xFFFE || code == 0xFFFF;
}

}  // namespace

int EncodeCharacterCode(int64_t code, char* out) {
  const CodePageKind kind = CodePageGetKind();
  if (kind == CodePageKind::SingleByte) {
    if (code < 0 || code > kLargestSingleByteCode) return 0;
  } else {
    if (code < kLowestNegativeCode) return 0;
    // -1 becomes 0xFFFF and -32768 becomes 0x8000.
    if (code < 0) code &= 0xFFFF;
    const int64_t largest =
        kind == CodePageKind::DoubleByte ? kLargestDoubleByteCode : kLargestCodePoint;
    if (code > largest) return 0;
    // Tested after the mask, so -1 gives 0 in UTF-8, while a double-byte page passes 0xFFFF on to
    // the encoder.
    if (kind == CodePageKind::Utf8 && IsUnicodeNoncharacter(code)) return 0;
  }
  return CodePageEncode(static_cast<unsigned>(code), out);
}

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
      // Going on would wrap count below 0 or ask for a character in 0 bytes.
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
    // A character that straddles the limit is left out: two 2-byte characters with limit 3 give 2.
    if (next > limit) break;
    at = next;
  }
  return at;
}

size_t WideCharacterUnits(std::u16string_view text, size_t i) {
  bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
  // An unpaired surrogate counts as one unit.
  return high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF ? 2 : 1;
}

size_t LeadingNonSurrogates(std::u16string_view text) {
  size_t at = 0;
#if defined(__SSE2__)
  // Eight units a step: a unit whose top five bits are 11011 ends the run.
  const __m128i mask = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  for (; at + 8 <= text.size(); at += 8) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    // The block is not searched here; the loop below finds the exact unit within it.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, mask), surrogate)) != 0) break;
  }
#endif
  while (at < text.size() && (text[at] & 0xF800) != 0xD800) ++at;
  return at;
}

size_t WideCharacterOffset(std::u16string_view text, size_t count) {
  // Cutting the text to count units keeps the run from passing count, so the subtraction below
  // cannot wrap.
  size_t at = LeadingNonSurrogates(text.substr(0, count));
  // For "a", a pair and "b" with count 2, the run gives 1 and the pair moves at to 3.
  for (count -= at; count > 0 && at < text.size(); --count) at += WideCharacterUnits(text, at);
  return at;
}

size_t WideCharacterCount(std::u16string_view text) {
  size_t at = LeadingNonSurrogates(text);
  // Each unit of the run is one character, so the count starts at its length.
  size_t count = at;
  for (; at < text.size(); ++count) at += WideCharacterUnits(text, at);
  return count;
}
