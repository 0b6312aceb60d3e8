/*
 * Formats in three steps: the format is parsed into pieces and argument types, the arguments are
 * read from the va_list by those types, and print_all writes the pieces to a sink. The sink is a
 * stream, a bounded buffer or a buffer without a limit. The variadic functions only wrap the
 * va_list ones, and ZuPrintBounded enters at the last step with arguments already read.
 */
#include "foundation/zuformat.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "foundation/zuformatinternal.h"

namespace {

// Takes each position's argument from the list, in position order, by its
// type. False when a position has no type: the sizes of the arguments after
// it cannot be known.
bool ReadArguments(std::vector<ZuFormatArg>& arguments, va_list list) {
  // The list can only be read forward and by exact type, so position order counts, not the order
  // in the text: "%2$s %1$d" reads the int first.
  for (ZuFormatArg& argument : arguments) {
    switch (argument.type) {
      case ZU_ARG_INT: argument.bits = static_cast<int64_t>(va_arg(list, int)); break;
      case ZU_ARG_SHORT:
        // A short arrives promoted to int and is cut back to 16 bits before the sign is extended:
        // 70000 becomes 4464.
        argument.bits = static_cast<int64_t>(static_cast<short>(va_arg(list, int)));
        break;
      case ZU_ARG_UNSIGNED: argument.bits = va_arg(list, unsigned); break;
      case ZU_ARG_UNSIGNED_SHORT:
      case ZU_ARG_WIDE_CHAR:
        // Cut to 16 bits without a sign: 65537 becomes 1.
        argument.bits = static_cast<uint16_t>(va_arg(list, unsigned));
        break;
      case ZU_ARG_LONG:
      case ZU_ARG_UNSIGNED_LONG:
        argument.bits = static_cast<uint64_t>(va_arg(list, long));
        break;
      case ZU_ARG_DOUBLE: argument.bits = std::bit_cast<uint64_t>(va_arg(list, double)); break;
      // 'L' values arrive as long double, as the format checker requires;
      // they print through the same 8-byte double as the others.
      case ZU_ARG_LONG_DOUBLE:
        argument.bits =
            std::bit_cast<uint64_t>(static_cast<double>(va_arg(list, long double)));
        break;
      case ZU_ARG_TEXT:
      case ZU_ARG_POINTER:
      case ZU_ARG_INT_POINTER:
      case ZU_ARG_SHORT_POINTER:
      case ZU_ARG_LONG_POINTER:
      case ZU_ARG_WIDE_TEXT:
        // Only the address is taken here; what it points to is not read.
        argument.bits = reinterpret_cast<uintptr_t>(va_arg(list, const void*));
        break;
      default: return false;
    }
  }
  return true;
}

// Parses the format, reads the arguments and prints into the sink. A format
// that cannot be read fails before anything is written.
int FormatInto(ZuFormatSink& sink, const char* format, va_list list) {
  try {
    std::vector<ZuFormatPiece> pieces;
    std::vector<ZuFormatArg> arguments;
    // The order matters: parsing fills in the types that ReadArguments needs.
    if (ZuParseFormat(format, pieces, arguments) != 0 || !ReadArguments(arguments, list))
      return -1;
    return print_all(&sink, pieces, arguments);
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes -1 with errno set, so callers see a failed print and not an
    // exception.
    errno = ENOMEM;
    return -1;
  }
}

ZuFormatSink BoundedSink(char* buffer, size_t size) {
  ZuFormatSink sink;
  sink.kind = ZU_SINK_BUFFER;
  sink.next = size > 0 ? buffer : nullptr;
  // One byte is kept for the NUL: size 16 leaves room for 15 characters. Size 0 is handled apart
  // because size - 1 would wrap to the largest size_t.
  sink.room = size > 0 ? size - 1 : 0;
  return sink;
}

}  // namespace

int ZuPrintBounded(char* buffer, size_t size, const std::vector<ZuFormatPiece>& pieces,
                   const std::vector<ZuFormatArg>& arguments) {
  // NULL with size 0 is allowed and lets a caller measure the text without storing it.
  if (buffer == nullptr && size > 0) return -1;
  ZuFormatSink sink = BoundedSink(buffer, size);
  return print_all(&sink, pieces, arguments);
}

int ZuVfprintf(FILE* stream, const char* format, va_list args) {
  if (stream == nullptr || format == nullptr) return -1;
  // The sink only borrows this block, which must outlive FormatInto; the unique_ptr frees it on
  // each way out.
  std::unique_ptr<char, decltype(&std::free)> buffer(
      static_cast<char*>(std::malloc(kZuStreamBufferSize)), &std::free);
  if (!buffer) {
    errno = ENOMEM;
    return -1;
  }
  ZuFormatSink sink;
  sink.kind = ZU_SINK_STREAM;
  sink.stream = stream;
  sink.streamBuffer = buffer.get();
  return FormatInto(sink, format, args);
}

int ZuVsprintf(char* buffer, const char* format, va_list args) {
  if (buffer == nullptr || format == nullptr) return -1;
  ZuFormatSink sink;
  sink.kind = ZU_SINK_BUFFER;
  sink.next = buffer;
  // No limit applies, so the caller's buffer must hold the whole text and its NUL.
  sink.room = SIZE_MAX;
  return FormatInto(sink, format, args);
}

int ZuVsnprintf(char* buffer, size_t size, const char* format, va_list args) {
  if (format == nullptr || (buffer == nullptr && size > 0)) return -1;
  ZuFormatSink sink = BoundedSink(buffer, size);
  return FormatInto(sink, format, args);
}

int ZuPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The result is held in a variable so that va_end runs before the return; the other variadic
  // wrappers do the same.
  int result = ZuVfprintf(stdout, format, args);
  va_end(args);
  return result;
}

int ZuFprintf(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = ZuVfprintf(stream, format, args);
  va_end(args);
  return result;
}

int ZuSprintf(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = ZuVsprintf(buffer, format, args);
  va_end(args);
  return result;
}

int ZuSnprintf(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = ZuVsnprintf(buffer, size, format, args);
  va_end(args);
  return result;
}
