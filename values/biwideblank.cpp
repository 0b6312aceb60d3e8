/*
 * Finds a wide blank by decoding one character through the current code page, once cheap tests
 * have ruled out the rest.
 */
#include "values/biwideblank.h"

#include "platform/codepage.h"

int WideBlankLength(const char* p, size_t avail) {
  if (avail == 0 || static_cast<unsigned char>(*p) < 0x80) return 0;
  if (CodePageGetKind() == CodePageKind::SingleByte) return 0;
  char32_t unicode = 0;
  int length = CodePageDecodeUnicode(p, avail, &unicode);
  return length > 1 && unicode == U'\u3000' ? length : 0;
}
