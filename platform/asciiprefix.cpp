#include "platform/asciiprefix.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

size_t AsciiPrefixLength(const char* text, size_t length) {
  size_t at = 0;
#if defined(__SSE2__)
  // Four blocks of 16 bytes a step: a set high bit in any ends the fast part.
  for (; at + 64 <= length; at += 64) {
    const auto* p = reinterpret_cast<const __m128i*>(text + at);
    __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                               _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
#endif
  for (; at + 8 <= length; at += 8) {
    uint64_t word;
    std::memcpy(&word, text + at, sizeof word);
    if (word & 0x8080808080808080ULL) break;
  }
  while (at < length && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}
