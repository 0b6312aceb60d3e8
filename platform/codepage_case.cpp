#include <algorithm>
#include <cstring>
#include <iterator>
#include <cwctype>

#include "platform/codepage_page.h"

namespace {

char32_t MapCase(char32_t unicode, locale_t locale, bool upper) {
  if (unicode > 0x10FFFF) return unicode;
  auto wide = static_cast<wint_t>(unicode);
  return static_cast<char32_t>(upper ? towupper_l(wide, locale) : towlower_l(wide, locale));
}

// Where Unicode's simple case folding differs from the lower-case mapping:
// letters that are lower case already but fold to another one (final sigma
// folds like sigma, long s like s), and the capital I with dot above, which
// has no simple folding. Sorted by character.
struct FoldPair {
  char32_t from;
  char32_t to;
};
constexpr FoldPair kFoldExceptions[] = {
    {0x00B5, 0x03BC}, {0x0130, 0x0130}, {0x017F, 0x0073}, {0x0345, 0x03B9}, {0x03C2, 0x03C3},
    {0x03D0, 0x03B2}, {0x03D1, 0x03B8}, {0x03D5, 0x03C6}, {0x03D6, 0x03C0}, {0x03F0, 0x03BA},
    {0x03F1, 0x03C1}, {0x03F5, 0x03B5}, {0x1C80, 0x0432}, {0x1C81, 0x0434}, {0x1C82, 0x043E},
    {0x1C83, 0x0441}, {0x1C84, 0x0442}, {0x1C85, 0x0442}, {0x1C86, 0x044A}, {0x1C87, 0x0463},
    {0x1C88, 0xA64B}, {0x1E9B, 0x1E61}, {0x1FBE, 0x03B9},
};

const char32_t* FoldException(char32_t unicode) {
  const FoldPair* end = std::end(kFoldExceptions);
  const FoldPair* found = std::lower_bound(
      std::begin(kFoldExceptions), end, unicode,
      [](const FoldPair& pair, char32_t code) { return pair.from < code; });
  return found != end && found->from == unicode ? &found->to : nullptr;
}

// Cherokee folds to its capitals, the reverse of its lower-case mapping.
constexpr char32_t kCherokeeCapitalFirst = 0x13A0, kCherokeeCapitalLast = 0x13F5;
constexpr char32_t kCherokeeCapitalYeFirst = 0x13F0;
constexpr char32_t kCherokeeSmallYeFirst = 0x13F8, kCherokeeSmallYeLast = 0x13FD;
constexpr char32_t kCherokeeSmallFirst = 0xAB70, kCherokeeSmallLast = 0xABBF;

}  // namespace

char32_t CodePageToLower(char32_t unicode) {
  return MapCase(unicode, CurrentCodePage().locale, false);
}

char32_t CodePageToUpper(char32_t unicode) {
  return MapCase(unicode, CurrentCodePage().locale, true);
}

int CodePageCollate(const char* a, const char* b) {
  return strcoll_l(a, b, CurrentCodePage().locale);
}

char32_t UnicodeSimpleFold(char32_t unicode) {
  if (const char32_t* folded = FoldException(unicode)) return *folded;
  if (unicode >= kCherokeeCapitalFirst && unicode <= kCherokeeCapitalLast) return unicode;
  if (unicode >= kCherokeeSmallFirst && unicode <= kCherokeeSmallLast)
    return unicode - kCherokeeSmallFirst + kCherokeeCapitalFirst;
  if (unicode >= kCherokeeSmallYeFirst && unicode <= kCherokeeSmallYeLast)
    return unicode - kCherokeeSmallYeFirst + kCherokeeCapitalYeFirst;
  // Loaded once and never replaced, so names fold the same way for the
  // life of the process whatever locale the engine uses.
  static const locale_t unicodeLocale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (unicodeLocale) return MapCase(unicode, unicodeLocale, false);
  return unicode >= 'A' && unicode <= 'Z' ? unicode + ('a' - 'A') : unicode;
}
