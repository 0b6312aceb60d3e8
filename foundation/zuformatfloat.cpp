#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/zuformat.h"
#include "foundation/zuformatinternal.h"

// Floating point keeps at most 16 significant digits: 'e' and 'g' round the
// value once to the significant digits they print, 'f' to 16 (half up, from
// the exact expansion that std::to_chars gives, locale-free); 'f' then
// rounds that digit string half up where its fraction ends. Digit positions
// beyond the 16 print as '0'. The decimal point is always '.'.

namespace {

constexpr int kMaxSignificant = 16;
// Enough for every fixed-notation digit that is not a trailing zero: a carry
// digit, 309 integer digits, and up to 323 leading fraction zeros followed
// by 16 digits.
constexpr int kFixedDigits = 720;

// Significant digits of a finite, non-negative value; the value is
// 0.digits times ten to the power point (point is 1 for zero).
struct Decimal {
  char digits[kMaxSignificant];
  int count = 0;
  int point = 0;
};

// Significant digits that write any double exactly (the longest, of a
// denormal, has 767).
constexpr int kExactDigits = 768;

// The value's first n (1 to 16) significant digits, rounded once from its
// exact decimal expansion: a first dropped digit of '5' or more rounds up,
// with carry; a carry out of the first digit makes it "1" and moves the
// point.
Decimal ToDigits(double magnitude, int n) {
  char text[kExactDigits + 16];  // "d.ddd...de+308"
  const std::to_chars_result converted = std::to_chars(
      text, text + sizeof text, magnitude, std::chars_format::scientific, kExactDigits - 1);
  const char* exponentText = std::find(text, converted.ptr, 'e');
  char exact[kExactDigits];
  int count = 0;
  for (const char* p = text; p != exponentText; ++p)
    if (*p != '.') exact[count++] = *p;
  int exponent = 0;
  const char* p = exponentText + 1;
  if (*p == '+') ++p;
  std::from_chars(p, converted.ptr, exponent);

  Decimal decimal;
  decimal.count = n;
  decimal.point = exponent + 1;
  std::memcpy(decimal.digits, exact, n);
  if (exact[n] < '5') return decimal;
  int i = n - 1;
  for (; i >= 0 && decimal.digits[i] == '9'; --i) decimal.digits[i] = '0';
  if (i >= 0) {
    ++decimal.digits[i];
  } else {
    decimal.digits[0] = '1';
    ++decimal.point;
  }
  return decimal;
}

// A value in fixed notation: integer digits then the first fraction digits
// in text[start, end); fractionZeros more zeros follow them.
struct FixedDigits {
  char text[kFixedDigits];
  int start = 1;  // text[0] is kept for a carry digit
  int integerLength = 0;
  int end = 1;
  long long fractionZeros = 0;
};

// Places the digits with fractionDigits after the point; when the digits do
// not all fit, rounds at the first one dropped ('5' or more rounds up, with
// carry, possibly into a new leading digit).
void PlaceFixed(const Decimal& decimal, long long fractionDigits, FixedDigits& fixed) {
  const int point = decimal.point;
  char* out = fixed.text + fixed.start;
  if (point >= 1) {
    for (int i = 0; i < point; ++i) *out++ = i < decimal.count ? decimal.digits[i] : '0';
  } else {
    *out++ = '0';
  }
  fixed.integerLength = static_cast<int>(out - (fixed.text + fixed.start));
  const long long placed = std::min<long long>(fractionDigits, std::max(0, decimal.count - point));
  for (long long i = 0; i < placed; ++i) {
    const long long index = point + i;
    *out++ = index >= 0 && index < decimal.count ? decimal.digits[index] : '0';
  }
  fixed.fractionZeros = fractionDigits - placed;
  fixed.end = static_cast<int>(out - fixed.text);

  const long long dropped = point + fractionDigits;
  if (dropped < 0 || dropped >= decimal.count || decimal.digits[dropped] < '5') return;
  char* digit = out - 1;
  for (; digit >= fixed.text + fixed.start && *digit == '9'; --digit) *digit = '0';
  if (digit >= fixed.text + fixed.start) {
    ++*digit;
  } else {
    fixed.text[--fixed.start] = '1';
    ++fixed.integerLength;
  }
}

// Drops the trailing zeros of the fraction ('g' without '#').
void StripFractionZeros(FixedDigits& fixed) {
  fixed.fractionZeros = 0;
  const int fractionStart = fixed.start + fixed.integerLength;
  while (fixed.end > fractionStart && fixed.text[fixed.end - 1] == '0') --fixed.end;
}

bool WriteFixed(ZuFormatOutput& output, const ZuNumberField& sign, const Decimal& decimal,
                long long fractionDigits, bool stripZeros, int width, unsigned flags) {
  FixedDigits fixed;
  PlaceFixed(decimal, fractionDigits, fixed);
  if (stripZeros) StripFractionZeros(fixed);

  char head[2 * kFixedDigits];
  int integerLength = fixed.integerLength;
  const char* integerDigits = fixed.text + fixed.start;
  if (flags & ZU_FORMAT_GROUP) {
    integerLength = ZuFormatGroupDigits(integerDigits, fixed.integerLength, head, sizeof head);
    if (integerLength < 0) return false;
    integerDigits = head + sizeof head - integerLength;
  }
  std::memmove(head, integerDigits, integerLength);
  size_t length = integerLength;
  const int fractionStart = fixed.start + fixed.integerLength;
  const int placed = fixed.end - fractionStart;
  if (placed > 0 || fixed.fractionZeros > 0 || (flags & ZU_FORMAT_ALTERNATE)) head[length++] = '.';
  std::memcpy(head + length, fixed.text + fractionStart, placed);
  length += placed;

  ZuNumberField field = sign;
  field.head = head;
  field.headLength = length;
  field.zeros = fixed.fractionZeros;
  return ZuWriteNumberField(output, field, width, flags, flags & ZU_FORMAT_ZERO);
}

// One digit, the point, fractionDigits digits, then the exponent with its
// sign and at least two digits.
bool WriteExponent(ZuFormatOutput& output, const ZuNumberField& sign, const Decimal& decimal,
                   long long fractionDigits, bool stripZeros, char letter, int width,
                   unsigned flags) {
  char head[kMaxSignificant + 1];
  head[0] = decimal.digits[0];
  long long placed = std::min<long long>(fractionDigits, decimal.count - 1);
  long long zeros = fractionDigits - placed;
  if (stripZeros) {
    zeros = 0;
    while (placed > 0 && decimal.digits[placed] == '0') --placed;
  }
  size_t length = 1;
  if (placed > 0 || zeros > 0 || (flags & ZU_FORMAT_ALTERNATE)) head[length++] = '.';
  std::memcpy(head + length, decimal.digits + 1, placed);
  length += placed;

  char tail[8];
  const int exponent = decimal.point - 1;
  tail[0] = letter;
  tail[1] = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  char* digitsEnd = std::to_chars(tail + 2 + (magnitude < 10), tail + sizeof tail, magnitude).ptr;
  if (magnitude < 10) tail[2] = '0';

  ZuNumberField field = sign;
  field.head = head;
  field.headLength = length;
  field.zeros = zeros;
  field.tail = tail;
  field.tailLength = static_cast<size_t>(digitsEnd - tail);
  return ZuWriteNumberField(output, field, width, flags, flags & ZU_FORMAT_ZERO);
}

}  // namespace

bool ZuWriteFloat(ZuFormatOutput& output, const ZuFormatPiece& piece, int width, int precision,
                  double value) {
  const unsigned flags = piece.flags;
  const bool upper = piece.conversion == 'E' || piece.conversion == 'G';
  char signCharacter = '\0';
  if (value < 0)
    signCharacter = '-';
  else if (flags & ZU_FORMAT_PLUS)
    signCharacter = '+';
  else if (flags & ZU_FORMAT_SPACE)
    signCharacter = ' ';
  ZuNumberField sign;
  sign.prefix = &signCharacter;
  sign.prefixLength = signCharacter ? 1 : 0;

  // Infinities and NaNs print as "inf" and "nan" ("INF" and "NAN" for 'E'
  // and 'G'), signed as numbers are, padded with spaces only.
  if (!std::isfinite(value)) {
    ZuNumberField field = sign;
    field.head = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    field.headLength = 3;
    return ZuWriteNumberField(output, field, width, flags, false);
  }

  const double magnitude = std::fabs(value);
  if (precision < 0) precision = 6;
  const bool strip = !(flags & ZU_FORMAT_ALTERNATE);
  switch (piece.conversion) {
    case 'e':
    case 'E': {
      const int n = std::min(precision, kMaxSignificant - 1) + 1;
      return WriteExponent(output, sign, ToDigits(magnitude, n), precision, false,
                           piece.conversion, width, flags);
    }
    case 'f':
      return WriteFixed(output, sign, ToDigits(magnitude, kMaxSignificant), precision, false,
                        width, flags);
    default: {  // 'g', 'G'
      const int significant = std::max(precision, 1);
      const int n = std::min(significant, kMaxSignificant);
      const Decimal decimal = ToDigits(magnitude, n);
      if (decimal.point > significant || decimal.point <= -4)
        return WriteExponent(output, sign, decimal, n - 1, strip, upper ? 'E' : 'e', width,
                             flags);
      return WriteFixed(output, sign, decimal,
                        static_cast<long long>(significant) - decimal.point, strip, width, flags);
    }
  }
}
