#include <cstdint>
#include <new>
#include <vector>

#include "foundation/zuformat.h"
#include "foundation/zuformatinternal.h"

// The wide conversions without a format text, for callers whose formats the
// compiler checks: char16_t is not a type the checker knows for %S and %C.

namespace {

int PrintOneWide(char* buffer, size_t size, char conversion, int32_t type, uint64_t value,
                 int width, int precision, unsigned flags) {
  ZuFormatPiece piece;
  piece.pieceFlags = ZU_PIECE_VALUE;
  piece.flags = static_cast<uint8_t>(flags);
  piece.width = width > 0 ? width : 0;
  piece.precision = precision >= 0 ? precision : -1;
  piece.conversion = conversion;
  piece.argumentType = type;
  try {
    const std::vector<ZuFormatPiece> pieces{piece};
    const std::vector<ZuFormatArg> arguments{ZuFormatArg{type, value}};
    return ZuPrintBounded(buffer, size, pieces, arguments);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace

int ZuFormatWideText(char* buffer, size_t size, const char16_t* text, int width, int precision,
                     unsigned flags) {
  return PrintOneWide(buffer, size, 'S', ZU_ARG_WIDE_TEXT, reinterpret_cast<uintptr_t>(text),
                      width, precision, flags);
}

int ZuFormatWideChar(char* buffer, size_t size, char16_t character, int width, unsigned flags) {
  return PrintOneWide(buffer, size, 'C', ZU_ARG_WIDE_CHAR, character, width, -1, flags);
}
