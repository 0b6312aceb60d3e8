#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/zualloc.h"
#include "foundation/zustrutil.h"
#include "foundation/zustrutil_walk.h"
#include "platform/profile.h"

namespace {

// Fills the first length bytes, a multiple of the pattern's length, with
// copies of the pattern: half by the same doubling, that half copied behind
// itself, and one more pattern when the number of copies is odd.
void FillByDoubling(unsigned char* area, const unsigned char* pattern, size_t patternLength,
                    size_t length) {
  if (length == patternLength) {
    std::memcpy(area, pattern, patternLength);
    return;
  }
  size_t odd = length / patternLength % 2;
  size_t half = (length - odd * patternLength) / 2;
  FillByDoubling(area, pattern, patternLength, half);
  std::memcpy(area + half, area, half);
  if (odd) std::memcpy(area + 2 * half, pattern, patternLength);
}

// The locale's decimal separator: the first character of the profile's
// "sDecimal", read on first use; "." when that is empty or no character.
char decimalSeparator[5];
int decimalSeparatorLength = 0;  // 0 until read

const char* DecimalSeparator() {
  if (decimalSeparatorLength == 0) {
    std::string value = IntlProfileString("sDecimal", ".");
    int length = CodePageCharLen(value.c_str(), value.size());
    if (length <= 0) value = ".", length = 1;
    std::memcpy(decimalSeparator, value.data(), length);
    decimalSeparator[length] = 0;
    decimalSeparatorLength = length;
  }
  return decimalSeparator;
}

// Copies as much of the text as fits in whole characters, and the NUL.
void CopyWholeCharacters(const std::string& text, char* buffer, size_t bufferSize) {
  if (bufferSize == 0) return;
  size_t used = 0;
  while (used < text.size()) {
    int length = CodePageCharLen(text.data() + used, text.size() - used);
    size_t step = length > 0 ? length : 1;  // an invalid byte stands alone
    if (used + step >= bufferSize) break;
    used += step;
  }
  std::memcpy(buffer, text.data(), used);
  buffer[used] = 0;
}

}  // namespace

char* ZuStrDup(const char* text) {
  if (!text) return nullptr;
  size_t size = std::strlen(text) + 1;
  if (size > UINT32_MAX) return nullptr;
  auto* copy = static_cast<char*>(ZuMalloc(static_cast<uint32_t>(size)));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

void* ZuFillPattern(void* area, const void* pattern, size_t patternLength, size_t areaLength) {
  if (!area || !pattern || patternLength == 0 || areaLength == 0) return area;
  auto* bytes = static_cast<unsigned char*>(area);
  const auto* patternBytes = static_cast<const unsigned char*>(pattern);
  if (patternLength == 1) {
    std::memset(bytes, patternBytes[0], areaLength);
  } else if (patternLength >= areaLength) {
    std::memcpy(bytes, patternBytes, areaLength);
  } else {
    size_t whole = areaLength / patternLength * patternLength;
    FillByDoubling(bytes, patternBytes, patternLength, whole);
    std::memcpy(bytes + whole, patternBytes, areaLength - whole);
  }
  return area;
}

int ZuConvertDecimalPoint(const char* text, char* buffer, size_t bufferSize, int toPoint) {
  if (!text || !buffer) return 0;
  const char* separator = DecimalSeparator();
  // Only the first occurrence changes; a text that has a point already
  // keeps it.
  const char* from = toPoint ? (ZuStrChr(text, ".") ? nullptr : separator) : ".";
  const char* to = toPoint ? "." : separator;
  // Built apart first, since the buffer may be the text itself.
  std::string converted(text);
  if (const char* at = from ? ZuStrChr(text, from) : nullptr) {
    converted.replace(at - text, ZuTextCharLen(at), to);
  }
  CopyWholeCharacters(converted, buffer, bufferSize);
  return 1;
}

void ZuForgetDecimalSeparator() { decimalSeparatorLength = 0; }
