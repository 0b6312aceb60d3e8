/*
 * Turns parsed format pieces and their argument table into text in a sink. print_all hands the
 * pieces in order to WritePiece, which settles width and precision, then passes the raw argument
 * bits to the writer for that conversion. The writers put out text through ZuFormatOutput, numbers
 * by way of ZuWriteNumberField. Its running total gives the return value, supplies 'n', and turns
 * to -1 for good once a write fails. Pieces and table must come from the same ZuParseFormat call,
 * since positions index the table directly.
 */
#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "foundation/zuformat.h"
#include "foundation/zuformatinternal.h"
#include "platform/codepage.h"

namespace {

// Length of the longest prefix of text[0, available) that ends on a whole
// character, so that a precision never cuts a multibyte character. A byte
// that starts no character counts as one, except near the cut, where it
// may be the start of a cut character.
size_t WholeCharacterLength(const char* text, size_t available) {
  const size_t longest = static_cast<size_t>(CodePageMaxCharLen());
  size_t at = 0;
  while (at < available) {
    int length = CodePageCharLen(text + at, available - at);
    if (length <= 0) {
      // With 3 bytes available and two-byte characters, the first takes 2; if the leftover byte
      // has no length, 1 < 2 ends the loop and the result is 2. Farther from the cut, such a byte
      // advances by one, so the loop still moves on.
      if (available - at < longest) break;
      length = 1;
    }
    at += static_cast<size_t>(length);
  }
  return at;
}

// Text padded to the width with spaces, before it or after it ('-').
bool WritePadded(ZuFormatOutput& output, const char* text, size_t length, int width,
                 unsigned flags) {
  long long pad = static_cast<long long>(width) - static_cast<long long>(length);
  // A negative pad means "after the text" to Write, so it must not slip through: width 3 with 5
  // characters would otherwise append two spaces.
  if (pad < 1) pad = 0;
  return output.Write(text, length, (flags & ZU_FORMAT_LEFT) ? -pad : pad, ' ');
}

bool WriteNarrowText(ZuFormatOutput& output, const char* text, int width, int precision,
                     unsigned flags) {
  // A null text prints as empty but is still padded to the width.
  if (text == nullptr) text = "";
  // With a precision the text need not end in a NUL: strnlen looks at no more than precision
  // bytes.
  size_t length = precision < 0 ? std::strlen(text)
                                : WholeCharacterLength(text, strnlen(text, precision));
  return WritePadded(output, text, length, width, flags);
}

bool WriteWideText(ZuFormatOutput& output, const char16_t* text, int width, int precision,
                   unsigned flags) {
  if (text == nullptr || *text == u'\0' || precision == 0)
    return WritePadded(output, "", 0, width, flags);
  std::string narrow = CodePageFromUtf16(text);
  // The precision counts bytes of the converted text, not UTF-16 units, so the cut comes after the
  // conversion and again falls on a whole character.
  size_t length = narrow.size();
  if (precision > 0 && length > static_cast<size_t>(precision))
    length = WholeCharacterLength(narrow.data(), precision);
  return WritePadded(output, narrow.data(), length, width, flags);
}

// A character with no form in the code page writes nothing at all.
bool WriteWideChar(ZuFormatOutput& output, char16_t character, int width, unsigned flags) {
  bool converted = false;
  std::string narrow = CodePageFromUtf16(std::u16string_view(&character, 1), &converted);
  // Returning true lets the rest of the format go on; the padding is skipped too.
  if (!converted || narrow.empty()) return true;
  return WritePadded(output, narrow.data(), narrow.size(), width, flags);
}

// The size must select the same integer type that the parser recorded for the argument, as it
// decides how many bytes are written. A null target is skipped, and a short keeps only the low
// bits: 70000 is stored as 4464.
void StoreCount(const ZuFormatPiece& piece, uint64_t pointerBits, int count) {
  void* target = reinterpret_cast<void*>(static_cast<uintptr_t>(pointerBits));
  if (target == nullptr) return;
  if (piece.size == 'h')
    *static_cast<short*>(target) = static_cast<short>(count);
  else if (piece.size == 'l' || piece.size == 'L')
    *static_cast<long*>(target) = count;
  else
    *static_cast<int*>(target) = count;
}

// 'd', 'o', 'u', 'x', 'X' and 'p' (printed as "%lX").
bool WriteInteger(ZuFormatOutput& output, const ZuFormatPiece& piece, int width, int precision,
                  uint64_t bits) {
  char conversion = piece.conversion;
  char size = piece.size;
  if (conversion == 'p') {
    conversion = 'X';
    size = 'l';
  }
  const bool isLong = size == 'l' || size == 'L';
  bool negative = false;
  uint64_t magnitude;
  if (conversion == 'd') {
    // Narrows the raw bits to the type the size names before looking at the sign: with 'h', bits
    // of 65535 give -1.
    int64_t value = size == 'h' ? static_cast<short>(bits)
                    : isLong    ? static_cast<int64_t>(bits)
                                : static_cast<int>(bits);
    negative = value < 0;
    // Negating as unsigned avoids signed overflow for the lowest 64-bit value, whose magnitude
    // 9223372036854775808 does not fit int64_t.
    magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  } else {
    magnitude = size == 'h' ? static_cast<unsigned short>(bits)
                : isLong    ? bits
                            : static_cast<uint32_t>(bits);
  }
  if (precision == 0 && magnitude == 0) return true;  // nothing, not even padding
  // A given precision turns zero padding off: "%08.3d" of 5 prints five spaces and "005".
  const bool zeroPad = precision < 0 && (piece.flags & ZU_FORMAT_ZERO);
  if (precision < 0) precision = 1;

  const unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
  const char* digitSet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[24];
  char* first = digits + sizeof digits;
  // Digits are built backwards from the end of the array; 64 bits need at most 22, in octal. Zero
  // yields none, and its single '0' comes from field.zeros below.
  for (uint64_t rest = magnitude; rest != 0; rest /= base) *--first = digitSet[rest % base];
  int count = static_cast<int>(digits + sizeof digits - first);

  ZuNumberField field;
  char grouped[64];
  field.tail = first;
  field.tailLength = count;
  if ((piece.flags & ZU_FORMAT_GROUP) && (conversion == 'd' || conversion == 'u')) {
    int length = ZuFormatGroupDigits(first, count, grouped, sizeof grouped);
    if (length < 0) return false;
    field.tail = grouped + sizeof grouped - length;
    field.tailLength = length;
  }
  // Counts digits without separators. "%.5d" of 42 gets three zeros, "00042"; a plain zero has
  // count 0 and precision 1, so one zero.
  field.zeros = precision > count ? precision - count : 0;

  char prefix[2];
  if (conversion == 'd') {
    if (negative)
      prefix[field.prefixLength++] = '-';
    else if (piece.flags & ZU_FORMAT_PLUS)
      prefix[field.prefixLength++] = '+';
    else if (piece.flags & ZU_FORMAT_SPACE)
      prefix[field.prefixLength++] = ' ';
  } else if ((piece.flags & ZU_FORMAT_ALTERNATE) && magnitude != 0) {
    if (base == 16) {
      prefix[field.prefixLength++] = '0';
      prefix[field.prefixLength++] = conversion;
    } else if (base == 8 && field.zeros == 0) {
      // Octal '#' only needs a leading zero, so one is added when the precision has not already
      // done so: 8 prints as "010" with "%#o" and with "%#.3o".
      field.zeros = 1;
    }
  }
  field.prefix = prefix;
  return ZuWriteNumberField(output, field, width, piece.flags, zeroPad);
}

int IntegerArgument(const std::vector<ZuFormatArg>& arguments, int32_t position) {
  return static_cast<int>(arguments[position].bits);
}

bool WritePiece(ZuFormatOutput& output, const ZuFormatPiece& piece,
                const std::vector<ZuFormatArg>& arguments) {
  if (piece.conversion == '\0') return output.Write(piece.text, piece.length);
  int width = piece.width;
  int precision = piece.precision;
  if (piece.pieceFlags & ZU_PIECE_WIDTH_ARGUMENT)
    width = std::max(IntegerArgument(arguments, piece.widthArgument), 0);
  // Any negative precision argument becomes -1, the same as none: text prints whole and floating
  // point uses its default.
  if (piece.pieceFlags & ZU_PIECE_PRECISION_ARGUMENT)
    precision = std::max(IntegerArgument(arguments, piece.precisionArgument), -1);
  const uint64_t bits =
      (piece.pieceFlags & ZU_PIECE_VALUE) ? arguments[piece.valueArgument].bits : 0;
  const void* pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(bits));

  switch (piece.conversion) {
    case '%': return WritePadded(output, "%", 1, width, piece.flags);
    case 'c': {
      const char character = static_cast<char>(bits);
      // The length is passed as 1, so a NUL character is written like any other.
      return WritePadded(output, &character, 1, width, piece.flags);
    }
    case 'C': return WriteWideChar(output, static_cast<char16_t>(bits), width, piece.flags);
    case 's':
      return WriteNarrowText(output, static_cast<const char*>(pointer), width, precision,
                             piece.flags);
    case 'S':
      return WriteWideText(output, static_cast<const char16_t*>(pointer), width, precision,
                           piece.flags);
    // Stores the characters produced before this piece, including those a full buffer could not
    // take: "abc%n" stores 3.
    case 'n': StoreCount(piece, bits, output.Total()); return true;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': return ZuWriteFloat(output, piece, width, precision, std::bit_cast<double>(bits));
    default: return WriteInteger(output, piece, width, precision, bits);
  }
}

}  // namespace

bool ZuFormatOutput::Write(const char* text, size_t length, long long pad, char padCharacter) {
  if (total_ < 0) return false;
  const unsigned long long padCount =
      pad < 0 ? 0ULL - static_cast<unsigned long long>(pad) : static_cast<unsigned long long>(pad);
  const unsigned long long room = static_cast<unsigned long long>(INT_MAX - total_);
  // Testing the length first keeps room - length from wrapping. With room 5, length 3 and pad 3
  // are refused because 3 > 2. Past this check both values fit an int, so the casts below lose
  // nothing.
  if (length > room || padCount > room - length) {
    errno = EOVERFLOW;  // the count would not fit the result
    total_ = -1;
    return false;
  }
  const int count = static_cast<int>(length);
  const int padding = static_cast<int>(pad);
  int added = sink_->kind == ZU_SINK_BUFFER
                  ? ZuFormatToBuffer(sink_, text, count, padding, padCharacter)
                  : ZuFormatToFile(sink_, text, count, padding, padCharacter);
  if (added < 0) {
    total_ = -1;
    return false;
  }
  total_ += added;
  return true;
}

// Exactly one of three places gets the padding. "%+08d" of 42 has length 3 and pad 5, so "+", five
// zeros and "42" are written. With '-' the pad goes out with the last write, which must therefore
// run even when the tail is empty.
bool ZuWriteNumberField(ZuFormatOutput& output, const ZuNumberField& field, int width,
                        unsigned flags, bool zeroPad) {
  const long long length = static_cast<long long>(field.prefixLength + field.headLength +
                                                  field.tailLength) +
                           field.zeros;
  long long pad = static_cast<long long>(width) - length;
  if (pad < 1) pad = 0;
  const bool left = flags & ZU_FORMAT_LEFT;
  const bool zeros = zeroPad && !left;
  return output.Write(field.prefix, field.prefixLength, (left || zeros) ? 0 : pad) &&
         output.WritePad(zeros ? pad : 0, '0') && output.Write(field.head, field.headLength) &&
         output.WritePad(field.zeros, '0') &&
         output.Write(field.tail, field.tailLength, left ? -pad : 0);
}

int print_all(ZuFormatSink* sink, const std::vector<ZuFormatPiece>& pieces,
              const std::vector<ZuFormatArg>& arguments) {
  ZuFormatOutput output(sink);
  bool written = true;
  try {
    for (const ZuFormatPiece& piece : pieces) {
      written = WritePiece(output, piece, arguments);
      if (!written) break;
    }
  } catch (const std::bad_alloc&) {  // a wide text that could not be converted
    errno = ENOMEM;
    written = false;
  }
  // A stream is flushed only if every piece was written, and a failed flush fails the whole call.
  // A buffer gets its NUL even after a failure, so it still holds a terminated string; a null next
  // means there is no place for one.
  if (sink->kind == ZU_SINK_STREAM) {
    if (written && !ZuFormatFlush(sink)) written = false;
  } else if (sink->next != nullptr) {
    *sink->next = '\0';
  }
  return written ? output.Total() : -1;
}
