#include <cstring>
#include <cwctype>

#include "platform/codepage_page.h"

namespace {

char32_t MapCase(char32_t unicode, locale_t locale, bool upper) {
  if (unicode > 0x10FFFF) return unicode;
  auto wide = static_cast<wint_t>(unicode);
  return static_cast<char32_t>(upper ? towupper_l(wide, locale) : towlower_l(wide, locale));
}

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
  // Loaded once and never replaced, so names fold the same way for the
  // life of the process whatever locale the engine uses.
  static const locale_t unicodeLocale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (unicodeLocale) return MapCase(unicode, unicodeLocale, false);
  return unicode >= 'A' && unicode <= 'Z' ? unicode + ('a' - 'A') : unicode;
}
