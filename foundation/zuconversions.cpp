#include "foundation/zuconversions.h"

#include <cstring>
#include <string_view>

namespace {

// The next conversion at or after *cursor, from its '%' to its conversion
// letter (empty when there is none); *cursor moves past it.
std::string_view NextConversion(const char** cursor) {
  const char* p = *cursor;
  while (p && *p) {
    if (*p != '%') {
      ++p;
      continue;
    }
    if (p[1] == '%') {
      p += 2;
      continue;
    }
    const char* start = p++;
    p += strspn(p, "0123456789$#-+ '.*hlLqjzt");
    if (*p) ++p;  // the conversion letter
    *cursor = p;
    return std::string_view(start, static_cast<size_t>(p - start));
  }
  *cursor = p;
  return {};
}

}  // namespace

int ZuConversionCount(const char* format) {
  int count = 0;
  while (!NextConversion(&format).empty()) ++count;
  return count;
}

bool ZuSameConversions(const char* format, const char* other) {
  for (;;) {
    std::string_view a = NextConversion(&format);
    std::string_view b = NextConversion(&other);
    if (a != b) return false;
    if (a.empty()) return true;
  }
}
