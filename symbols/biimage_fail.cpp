/*
 * Ends a failed image read with an exception that carries a formatted reason, and makes texts from
 * the image fit to appear in it. PrintableText hands out static buffers in rotation, so a caller
 * must use or copy its result before that buffer's turn returns.
 */
#include <cstdarg>
#include <cstddef>

#include "foundation/zuexcept.h"
#include "foundation/zuformat.h"
#include "symbols/biimage_internal.h"

namespace {

constexpr size_t kPrintableBytes = 64;

constexpr size_t kPrintableTexts = 4;

constexpr size_t kReasonBytes = 256;
char g_printable[kPrintableTexts][kPrintableBytes + 1];
size_t g_nextPrintable = 0;

}  // namespace

void ImageReadFail(const char* format, ...) {
  char reason[kReasonBytes];
  va_list args;
  va_start(args, format);
  ZuVsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  // The exception keeps the reason as its own string, since the local buffer dies with this call.
  throw ZuReadFailure{reason};
}

// A few buffers in turn, so one message can show several texts.
const char* PrintableText(const char* text) {
  char* printable = g_printable[g_nextPrintable];
  g_nextPrintable = (g_nextPrintable + 1) % kPrintableTexts;
  size_t length = 0;
  // A null text gives an empty result.
  for (; text && text[length] && length < kPrintableBytes; ++length) {
    const auto byte = static_cast<unsigned char>(text[length]);
    printable[length] = byte >= ' ' && byte <= '~' ? static_cast<char>(byte) : '?';
  }
  printable[length] = '\0';
  return printable;
}
