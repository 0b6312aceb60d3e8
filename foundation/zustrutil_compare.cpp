#include <cstring>

#include "foundation/zustrutil.h"
#include "foundation/zustrutil_walk.h"

namespace {

// The NULL rules of the comparisons: the same pointer (two NULLs too) is
// equal, a NULL first text is below and a NULL second text above any text.
// Returns whether they decide, with the order.
bool NullOrder(const char* a, const char* b, int* order) {
  if (a != b && a && b) return false;
  *order = a == b ? 0 : a ? 1 : -1;
  return true;
}

int Sign(int value) { return (value > 0) - (value < 0); }

// A character as the case-insensitive comparisons see it: its Unicode code
// point, lower-cased through the engine's locale when asked. A byte that
// makes no character stands for itself, above every code point.
struct TextCharacter {
  int length;  // 0 at the end of the text
  char32_t value;
};

TextCharacter ReadCharacter(const char* p, bool lower) {
  char32_t unicode;
  int length = CodePageDecodeUnicode(p, SIZE_MAX, &unicode);
  if (length < 0) return {1, static_cast<char32_t>(0x110000 + static_cast<unsigned char>(*p))};
  return {length, lower ? CodePageToLower(unicode) : unicode};
}

// Walks both texts to the first character that differs, at most count
// characters (all when count is negative), the terminator included; a is
// lower-cased, b only when lowerB is set. Returns a's character less b's
// there, 0 when none differs.
int FoldedDifference(const char* a, const char* b, bool lowerB, int count) {
  for (int i = 0; count < 0 || i < count; ++i) {
    TextCharacter x = ReadCharacter(a, true);
    TextCharacter y = ReadCharacter(b, lowerB);
    if (x.value != y.value) return static_cast<int>(x.value) - static_cast<int>(y.value);
    if (x.length == 0) break;
    a += x.length;
    b += y.length;
  }
  return 0;
}

// 1 when the first count characters agree (all when count is negative);
// a count of 0 or the same pointer agree, a NULL does not.
int FoldedEqual(const char* a, const char* b, bool lowerB, int count) {
  if (a == b || count == 0) return 1;
  if (!a || !b) return 0;
  return FoldedDifference(a, b, lowerB, count) == 0;
}

}  // namespace

int ZuStrCmp(const char* a, const char* b) {
  int order;
  return NullOrder(a, b, &order) ? order : Sign(std::strcmp(a, b));
}

int ZuStrColl(const char* a, const char* b) {
  int order;
  return NullOrder(a, b, &order) ? order : CodePageCollate(a, b);
}

int ZuStrCollate(const char* a, const char* b) {
  return Sign(ZuStrColl(a, b));
}

int ZuStrICmp(const char* a, const char* b) {
  int order;
  return NullOrder(a, b, &order) ? order : Sign(FoldedDifference(a, b, true, -1));
}

int ZuStrNIEqual(const char* a, const char* b, int count) {
  return FoldedEqual(a, b, true, count);
}

int ZuStrEqualLower(const char* text, const char* lower) {
  return FoldedEqual(text, lower, false, -1);
}

int ZuStrNEqualLower(const char* text, const char* lower, int count) {
  return FoldedEqual(text, lower, false, count);
}

int ZuStrCmpLower(const char* text, const char* lower) {
  int order;
  if (NullOrder(text, lower, &order)) return order;
  int difference = FoldedDifference(text, lower, false, -1);
  return ZuSingleBytePage() ? difference : Sign(difference);
}

void* ZuFindStringFunction(const char*) { return nullptr; }

const char* ZuStrIChr(const char* text, const char* character) {
  if (!text || !character || !*text || !*character) return nullptr;
  for (const char* p = text; *p;) {
    if (FoldedDifference(p, character, true, 1) == 0) return p;
    p += ReadCharacter(p, false).length;
  }
  return nullptr;
}

const char* ZuStrIStr(const char* text, const char* pattern) {
  if (!text || !pattern || !*text || !*pattern) return nullptr;
  int characters = 0;
  for (const char* q = pattern; *q; q += ReadCharacter(q, false).length) ++characters;
  for (const char* p = text; *p;) {
    if (FoldedDifference(p, pattern, true, characters) == 0) return p;
    p += ReadCharacter(p, false).length;
  }
  return nullptr;
}
