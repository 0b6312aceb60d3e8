#include <cstdarg>
#include <cstddef>

#include "foundation/zuexcept.h"
#include "foundation/zuformat.h"
#include "symbols/biimage_internal.h"

namespace {

constexpr size_t kPrintableBytes = 64;

char g_reason[256];
char g_printable[kPrintableBytes + 1];

}  // namespace

void ImageReadFail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ZuVsnprintf(g_reason, sizeof g_reason, format, args);
  va_end(args);
  throw ZuReadFailure{g_reason};
}

const char* PrintableText(const char* text) {
  size_t length = 0;
  for (; text && text[length] && length < kPrintableBytes; ++length) {
    const auto byte = static_cast<unsigned char>(text[length]);
    g_printable[length] = byte >= ' ' && byte <= '~' ? static_cast<char>(byte) : '?';
  }
  g_printable[length] = '\0';
  return g_printable;
}
