/*
 * Expands message formats into one heap buffer shared by the whole process. ErrorVFormat walks the
 * format and hands each literal character or converted argument to Append, which grows the buffer
 * as needed. The result points into that buffer, so the next formatting call or
 * FreeErrorFormatBuffer invalidates it, and a caller that keeps the text must copy it.
 * ZuFormatMessage stands in front for numbered messages and checks the argument count before any
 * argument is read.
 */
#include <cstring>

#include "foundation/zualloc.h"
#include "foundation/zuconversions.h"
#include "foundation/zuerror.h"
#include "foundation/zuerror_internal.h"

namespace {

constexpr uint32_t kBufferStart = 256;

char* g_buffer = nullptr;
uint32_t g_capacity = 0;
uint32_t g_length = 0;

// Appends a piece, growing the buffer first when the text, the piece and
// the terminating NUL would not fit: by 256 bytes for one character, by the
// larger of 256 and the piece's length for a longer piece.
// When memory runs out the text ends where it stands.
void Append(const char* piece, size_t length) {
  // The test keeps g_length + 1 <= g_capacity, so the final NUL has room even after a refused
  // growth. With capacity 256 and length 250, a 300-byte piece needs 551 bytes, and the buffer
  // grows by 300 to 556.
  if (g_length + length + 1 > g_capacity) {
    size_t growth = length > kBufferStart ? length : kBufferStart;
    if (g_capacity + growth > UINT32_MAX) return;
    char* grown = static_cast<char*>(ZuRealloc(g_buffer, static_cast<uint32_t>(g_capacity + growth)));
    if (!grown) return;
    g_buffer = grown;
    g_capacity += static_cast<uint32_t>(growth);
  }
  memcpy(g_buffer + g_length, piece, length);
  g_length += static_cast<uint32_t>(length);
}

// A String value's text: up to its length, and never past a NUL.
void AppendString(const BiString* value) {
  if (!value || !value->text) return;
  Append(value->text, strnlen(value->text, value->length & BiStringLengthMask));
}

void AppendNumber(uint32_t magnitude, bool negative, uint32_t base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Digits are written backwards from the end. The longest value, 4294967295 in octal, takes 11
  // digits, so 16 bytes also leave room for a sign.
  char number[16];
  char* start = number + sizeof number;
  do {
    *--start = digits[magnitude % base];
    magnitude /= base;
  } while (magnitude);
  if (negative) *--start = '-';
  Append(start, static_cast<size_t>(number + sizeof number - start));
}

void AppendCurrency(int64_t value) {
  const ZuEngineServices& services = ZuGetEngineServices();
  if (!services.currencyToText) return;
  BiString text = services.currencyToText(value, 10);
  AppendString(&text);
  ZuFreeTemporary(text.text, text.length);
}

}  // namespace

const char* ErrorVFormat(const char* format, va_list args) {
  // Besides the first allocation, this cuts a buffer that an earlier long message enlarged back to
  // 256 bytes, so its memory is not held on to.
  if (g_capacity == 0 || g_capacity > kBufferStart) {
    char* fresh = static_cast<char*>(ZuRealloc(g_buffer, kBufferStart));
    if (!fresh) return "";
    g_buffer = fresh;
    g_capacity = kBufferStart;
  }
  g_length = 0;
  for (const char* p = format ? format : ""; *p; ++p) {
    if (*p != '%') {
      Append(p, 1);
      continue;
    }
    char size = 0;
    if (p[1] == 'h' || p[1] == 'l' || p[1] == 'L') size = *++p;
    // A format that ends in a lone percent sign yields NUL here; the default case then leaves
    // through InternalError before the loop can step past the end.
    char conversion = *++p;
    switch (conversion) {
      case '%':
        Append("%", 1);
        break;
      case 'c': {
        char character = static_cast<char>(va_arg(args, int32_t));
        Append(&character, 1);
        break;
      }
      case 's': {
        const char* text = va_arg(args, const char*);
        if (text) Append(text, strlen(text));
        break;
      }
      case 'S':
        AppendString(va_arg(args, const BiString*));
        break;
      case 'C':
        AppendCurrency(va_arg(args, int64_t));
        break;
      case 'd':
      case 'i': {
        int32_t value = va_arg(args, int32_t);
        // With "%hd" the value 40000 becomes -25536. The magnitude below is negated as unsigned,
        // so that -2147483648 gives 2147483648 without signed overflow.
        if (size == 'h') value = static_cast<int16_t>(value);
        uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value)
                                       : static_cast<uint32_t>(value);
        AppendNumber(magnitude, value < 0, 10, false);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint32_t value = va_arg(args, uint32_t);
        if (size == 'h') value = static_cast<uint16_t>(value);
        AppendNumber(value, false, conversion == 'o' ? 8 : conversion == 'u' ? 10 : 16,
                     conversion == 'X');
        break;
      }
      default:
        InternalError(-1, 3909, "bierrmsg");
    }
  }
  g_buffer[g_length] = '\0';
  return g_buffer;
}

const char* ZuFormatMessage(const char* message, int32_t argumentCount, va_list args) {
  if (!message) return "";
  if (ZuConversionCount(message) != argumentCount) return message;
  return ErrorVFormat(message, args);
}

const char* ErrorFormatVarargs(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = ErrorVFormat(format, args);
  va_end(args);
  return text;
}

int32_t FreeErrorFormatBuffer() {
  ZuFree(g_buffer);
  g_buffer = nullptr;
  // Zero capacity is what makes the next ErrorVFormat allocate a new buffer.
  g_capacity = 0;
  g_length = 0;
  return 0;
}
