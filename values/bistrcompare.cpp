#include "values/bistrcompare.h"

#include <string>

#include "foundation/zuerror.h"
#include "foundation/zustring.h"
#include "platform/codepage.h"
#include "values/bistringvalue.h"

namespace {

int OrderOfLengths(size_t a, size_t b) { return a == b ? 0 : (a < b ? -1 : 1); }

int CompareBytes(std::string_view a, std::string_view b) {
  size_t shorter = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < shorter; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return OrderOfLengths(a.size(), b.size());
}

// A byte of a single-byte page in lower case; a byte the page gives no
// character stands for itself.
char32_t FoldedByte(char byte) {
  char32_t unicode = 0;
  if (CodePageDecodeUnicode(&byte, 1, &unicode) < 0) return static_cast<unsigned char>(byte);
  return CodePageToLower(unicode);
}

int CompareFolded(std::string_view a, std::string_view b) {
  size_t shorter = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < shorter; ++i) {
    char32_t x = FoldedByte(a[i]);
    char32_t y = FoldedByte(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return OrderOfLengths(a.size(), b.size());
}

// The locale's collation of the lower-cased texts, so that case never
// decides (a collation by itself orders "abc" and "ABC" apart). The
// collation reads NUL-terminated text, so the texts are compared piece by
// piece between their NULs.
int CollateIgnoringCase(std::string_view a, std::string_view b) {
  for (;;) {
    size_t endA = a.find('\0');
    size_t endB = b.find('\0');
    ZuString x(std::string(a.substr(0, endA)).c_str());
    ZuString y(std::string(b.substr(0, endB)).c_str());
    x.MakeLower();
    y.MakeLower();
    int order = CodePageCollate(x.Text(), y.Text());
    if (order != 0) return order < 0 ? -1 : 1;
    bool moreA = endA != std::string_view::npos;
    bool moreB = endB != std::string_view::npos;
    if (!moreA || !moreB) return OrderOfLengths(moreA, moreB);
    a.remove_prefix(endA + 1);
    b.remove_prefix(endB + 1);
  }
}

}  // namespace

int32_t CompareTexts(std::string_view a, std::string_view b, bool ignoreCase) {
  if (!ignoreCase) return CompareBytes(a, b);
  if (CodePageGetKind() == CodePageKind::SingleByte) return CompareFolded(a, b);
  return CollateIgnoringCase(a, b);
}

int32_t OrderTexts(std::string_view a, std::string_view b) {
  return CompareTexts(a, b, RunTimeHooks.compareTextQuery());
}

int32_t CompareStrings(char* a, uint32_t lengthA, char* b, uint32_t lengthB) {
  int32_t result = OrderTexts(std::string_view(a, lengthA & BiStringLengthMask),
                              std::string_view(b, lengthB & BiStringLengthMask));
  FreeTemporaryString(a, lengthA);
  FreeTemporaryString(b, lengthB);
  return result;
}
