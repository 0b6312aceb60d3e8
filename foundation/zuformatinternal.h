#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// The working parts of the formatted-output family: the parsed format, the
// argument table, the sinks and the piece printer.

// Piece flags.
enum : uint8_t {
  ZU_PIECE_VALUE = 1,            // the conversion takes a value argument
  ZU_PIECE_WIDTH_ARGUMENT = 2,   // the width comes from an argument
  ZU_PIECE_PRECISION_ARGUMENT = 4,
};

// Argument types, as the conversions set them; 0 = no conversion uses the
// position.
enum : int32_t {
  ZU_ARG_NONE = 0,
  ZU_ARG_INT = 1,
  ZU_ARG_SHORT = 2,
  ZU_ARG_LONG = 3,
  ZU_ARG_UNSIGNED = 4,
  ZU_ARG_UNSIGNED_SHORT = 5,
  ZU_ARG_UNSIGNED_LONG = 6,
  ZU_ARG_DOUBLE = 7,
  ZU_ARG_LONG_DOUBLE = 8,
  ZU_ARG_WIDE_CHAR = 10,
  ZU_ARG_TEXT = 11,
  ZU_ARG_POINTER = 12,
  ZU_ARG_INT_POINTER = 13,
  ZU_ARG_SHORT_POINTER = 14,
  ZU_ARG_LONG_POINTER = 15,
  ZU_ARG_WIDE_TEXT = 16,
};

// One literal stretch (conversion 0) or one conversion of a format.
struct ZuFormatPiece {
  uint8_t pieceFlags = 0;
  const char* text = nullptr;  // literal: the stretch it prints
  int32_t length = 0;
  uint8_t flags = 0;  // ZuFormatFlag bits
  int32_t width = 0;  // 0 = none
  int32_t widthArgument = 0;
  int32_t precision = -1;  // -1 = none
  int32_t precisionArgument = 0;
  char size = 0;        // 'h', 'l', 'L' or 0
  char conversion = 0;  // 0 for a literal
  int32_t valueArgument = 0;
  int32_t argumentType = ZU_ARG_NONE;
};

// One argument position: its type and its value, kept as raw bits (an
// integer sign- or zero-extended as read, a double's bits, a pointer).
struct ZuFormatArg {
  int32_t type = ZU_ARG_NONE;
  uint64_t bits = 0;
};

// Splits a format into pieces and gives the argument table one typed entry
// per position. Returns 0, or -1 when the positions named cannot all be
// used by the conversions (the call must then fail).
int ZuParseFormat(const char* format, std::vector<ZuFormatPiece>& pieces,
                  std::vector<ZuFormatArg>& arguments);

enum { ZU_SINK_BUFFER = 0, ZU_SINK_STREAM = 1 };
constexpr int kZuStreamBufferSize = 496;

// Where formatted text goes: a caller's buffer (room = characters it can
// still take, not counting the NUL) or a stream through a 496-byte buffer.
struct ZuFormatSink {
  int kind = ZU_SINK_BUFFER;
  char* next = nullptr;
  size_t room = 0;
  FILE* stream = nullptr;
  char* streamBuffer = nullptr;
  int fill = 0;
};

// Add pad characters and text to a sink: a positive pad count goes before
// the text, a negative one after it. Return the characters added (all of
// them, also those a full buffer could not take), or -6 when a stream write
// fails.
int ZuFormatToBuffer(ZuFormatSink* sink, const char* text, int length, int pad, char padCharacter);
int ZuFormatToFile(ZuFormatSink* sink, const char* text, int length, int pad, char padCharacter);
// Writes what a stream sink still holds; false when the write fails.
bool ZuFormatFlush(ZuFormatSink* sink);

// A digit-grouping convention as localeconv gives it: the thousands
// separator and the grouping bytes. Formatting uses the "C" convention,
// which groups nothing.
struct ZuDigitGrouping {
  const char* separator;
  const char* grouping;
};
inline constexpr ZuDigitGrouping kZuCGrouping{"", ""};

// Writes the count digits, grouped by the convention, at the end of the
// area; returns the grouped length, or -1 when the area is too small.
int ZuFormatGroupDigits(const char* digits, int count, char* area, int areaSize,
                        const ZuDigitGrouping& convention = kZuCGrouping);

// Formats the pieces into the sink with the argument table; returns the
// characters produced, or -1 when a write fails or the count passes INT_MAX.
int print_all(ZuFormatSink* sink, const std::vector<ZuFormatPiece>& pieces,
              const std::vector<ZuFormatArg>& arguments);

// print_all into a bounded buffer, as ZuSnprintf does.
int ZuPrintBounded(char* buffer, size_t size, const std::vector<ZuFormatPiece>& pieces,
                   const std::vector<ZuFormatArg>& arguments);

// The running output of one print_all call.
class ZuFormatOutput {
public:
  explicit ZuFormatOutput(ZuFormatSink* sink) : sink_(sink) {}
  // Adds pad characters (before the text when positive, after it when
  // negative) and text; false once a write has failed.
  bool Write(const char* text, size_t length, long long pad = 0, char padCharacter = ' ');
  // Adds count pad characters; nothing when count is below 1.
  bool WritePad(long long count, char padCharacter) {
    return count < 1 || Write("", 0, count, padCharacter);
  }
  int Total() const { return total_; }

private:
  ZuFormatSink* sink_;
  int total_ = 0;
};

// A number as printed: prefix (sign or "0x"), head text, a run of zeros,
// tail text. Padding to the width goes before the prefix, after the tail
// ('-'), or as zeros after the prefix ('0' when zeroPad).
struct ZuNumberField {
  const char* prefix = "";
  size_t prefixLength = 0;
  const char* head = "";
  size_t headLength = 0;
  long long zeros = 0;
  const char* tail = "";
  size_t tailLength = 0;
};
bool ZuWriteNumberField(ZuFormatOutput& output, const ZuNumberField& field, int width,
                        unsigned flags, bool zeroPad);

// The floating-point conversions 'e', 'E', 'f', 'g', 'G'.
bool ZuWriteFloat(ZuFormatOutput& output, const ZuFormatPiece& piece, int width, int precision,
                  double value);
