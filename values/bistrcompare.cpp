#include "values/bistrcompare.h"

#include <string>

#include "foundation/zuerror.h"
#include "foundation/zustring.h"
#include "platform/codepage.h"
#include "values/bistringvalue.h"

namespace {

// A byte of a single-byte page in lower case; a byte the page gives no
// character stands for itself.
char32_t FoldedByte(char byte) {
  char32_t unicode = 0;
  if (CodePageDecodeUnicode(&byte, 1, &unicode) < 0) return static_cast<unsigned char>(byte);
  return CodePageToLower(unicode);
}

int CompareFolded(const char* a, uint32_t lengthA, const char* b, uint32_t lengthB) {
  uint32_t shorter = lengthA < lengthB ? lengthA : lengthB;
  for (uint32_t i = 0; i < shorter; ++i) {
    char32_t x = FoldedByte(a[i]);
    char32_t y = FoldedByte(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

// Option Compare Text in a multibyte page: the texts lower-cased, in the
// locale's collation order, so that case never decides (a collation by
// itself orders "abc" and "ABC" apart).
int CollateIgnoringCase(const char* a, uint32_t lengthA, const char* b, uint32_t lengthB) {
  ZuString x(std::string(a, lengthA).c_str());
  ZuString y(std::string(b, lengthB).c_str());
  x.MakeLower();
  y.MakeLower();
  return CodePageCollate(x.Text(), y.Text());
}

int CompareBytes(const char* a, uint32_t lengthA, const char* b, uint32_t lengthB) {
  uint32_t shorter = lengthA < lengthB ? lengthA : lengthB;
  for (uint32_t i = 0; i < shorter; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

}  // namespace

int32_t CompareStrings(char* a, uint32_t lengthA, char* b, uint32_t lengthB) {
  uint32_t sizeA = lengthA & BiStringLengthMask;
  uint32_t sizeB = lengthB & BiStringLengthMask;
  int32_t result;
  if (!RunTimeHooks.compareTextQuery())
    result = CompareBytes(a, sizeA, b, sizeB);
  else if (CodePageGetKind() == CodePageKind::SingleByte)
    result = CompareFolded(a, sizeA, b, sizeB);
  else
    result = CollateIgnoringCase(a, sizeA, b, sizeB);
  FreeTemporaryString(a, lengthA);
  FreeTemporaryString(b, lengthB);
  return result;
}

