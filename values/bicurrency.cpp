/*
 * Computes, rounds, converts and parses decimal amounts held as 64-bit counts of 1/10000 units.
 * Multiplication and division widen to 128 bits, scale by 10000 and only then test the 64-bit
 * range, while addition and subtraction detect overflow directly. The Try functions hold the
 * conversion logic and answer false when out of range; their raising counterparts turn that false
 * into error 6 through Fail. Since the error hook can return, Fail also supplies 0, and later
 * steps must cope with that value.
 */
#include "values/bicurrency.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "foundation/zuerror.h"
#include "values/bistringvalue.h"

namespace {

using Wide = __int128;

constexpr Currency kMin = std::numeric_limits<Currency>::min();
constexpr Currency kMax = std::numeric_limits<Currency>::max();
// Doubles of this size lie 0.125 apart, so .5 is the last one within Currency's maximum of .5807;
// the next, .625, is already too large.
constexpr double kLargestMagnitude = 922337203685477.5;

// Raises 6 (or 11) and gives the value the operation then returns.
Currency Fail(int32_t number) {
  RaiseArithmeticError(number);
  return 0;
}

bool FitsCurrency(Wide value) { return value >= kMin && value <= kMax; }

// The digits with "." before the last four, trailing zeros of those four
// dropped (with the "." when all four are zero), "0" before the point of a
// value below 1 in magnitude, "-" before a negative value; the most negative
// value is printed exactly. 1.5 -> "1.5", 2 -> "2", 0.0005 -> "0.0005".
std::string CurrencyDecimalText(Currency value) {
  // The magnitude in unsigned arithmetic, so that the most negative value
  // has one too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char digits[24];
  std::string text(value < 0 ? "-" : "");
  text.append(digits, std::to_chars(digits, digits + sizeof digits, magnitude / 10000).ptr);
  unsigned fraction = static_cast<unsigned>(magnitude % 10000);
  if (fraction == 0) return text;
  char places[4];
  // Filling from the right keeps leading zeros: a fraction of 5 becomes "0005", and 5000 becomes
  // "5000", which is then cut to "5". The fraction is nonzero here, so a digit to keep is found.
  for (int place = 3; place >= 0; --place, fraction /= 10)
    places[place] = static_cast<char>('0' + fraction % 10);
  std::string_view kept(places, sizeof places);
  text += '.';
  text += kept.substr(0, kept.find_last_not_of('0') + 1);
  return text;
}

}  // namespace

Currency CurrencyAdd(Currency a, Currency b) {
  Currency sum;
  return __builtin_add_overflow(a, b, &sum) ? Fail(6) : sum;
}

Currency CurrencySubtract(Currency a, Currency b) {
  Currency difference;
  return __builtin_sub_overflow(a, b, &difference) ? Fail(6) : difference;
}

// The most negative value has no positive counterpart in 64 bits, so negating it would overflow.
Currency CurrencyNegate(Currency a) { return a == kMin ? Fail(6) : -a; }

Currency CurrencyAbs(Currency a) { return a >= 0 ? a : CurrencyNegate(a); }

int16_t CurrencySign(Currency a) { return static_cast<int16_t>((a > 0) - (a < 0)); }

int32_t CurrencyCompare(Currency a, Currency b) { return (a > b) - (a < b); }

Currency CurrencyMultiply(Currency a, Currency b) {
  // Both factors carry the scale, so one scale is divided out again: 1.5 x 1.5 is 15000 x 15000 /
  // 10000 = 22500, or 2.25. The raw product can exceed 64 bits even when the scaled result fits.
  Wide product = Wide{a} * b / kCurrencyScale;
  return FitsCurrency(product) ? static_cast<Currency>(product) : Fail(6);
}

Currency CurrencyDivide(Currency a, Currency b) {
  if (b == 0) return Fail(11);
  Wide dividend = Wide{a} * kCurrencyScale;
  Wide quotient = dividend / b;
  Wide remainder = dividend % b;
  Wide twiceRemainder = 2 * (remainder < 0 ? -remainder : remainder);
  Wide divisor = b < 0 ? -Wide{b} : Wide{b};
  // Compares twice the remainder with the divisor to find the half without fractions. 0.0001 / 2
  // is 10000 / 20000: quotient 0, a tie, and even, so it stays 0. 0.0003 / 2 gives quotient 1 with
  // a tie, which moves to 2. The direction comes from the operands' signs because a quotient of 0
  // has lost its own: -0.0002 / 3 must become -0.0001.
  if (twiceRemainder > divisor || (twiceRemainder == divisor && (quotient & 1) != 0))
    quotient += (dividend < 0) != (b < 0) ? -1 : 1;
  return FitsCurrency(quotient) ? static_cast<Currency>(quotient) : Fail(6);
}

Currency CurrencyMod(Currency a, Currency b) {
  if (b == 0) return Fail(11);
  // The most negative value % -1 overflows in C++, although the remainder by -1 is 0 for every
  // dividend.
  return b == -1 ? 0 : a % b;
}

Currency CurrencyNot(Currency a) { return ~a; }
Currency CurrencyAnd(Currency a, Currency b) { return a & b; }
Currency CurrencyOr(Currency a, Currency b) { return a | b; }
Currency CurrencyXor(Currency a, Currency b) { return a ^ b; }
Currency CurrencyEqv(Currency a, Currency b) { return ~(a ^ b); }
Currency CurrencyImp(Currency a, Currency b) { return ~a | b; }

int32_t CurrencyToParts(Currency a, int64_t* whole) {
  *whole = a / kCurrencyScale;
  // Both divisions truncate toward zero, so -1.5 splits into -1 and -5000.
  return static_cast<int32_t>(a % kCurrencyScale);
}

// Widening before the multiplication keeps the full Long range from overflowing.
Currency LongToCurrency(int32_t value) { return Currency{value} * kCurrencyScale; }

bool TryDoubleToCurrency(double value, Currency* result) {
  double magnitude = std::fabs(value);
  if (!(magnitude <= kLargestMagnitude)) return false;  // NaN too
  // Half a unit is added to the magnitude and the excess cut off, which rounds both signs away
  // from zero. 1.23456 becomes 1.23461, then whole 1 and places 2346, giving 12346 units. Scaling
  // the whole part as an integer avoids losing low digits of large values.
  double rounded = magnitude + 0.00005;
  double whole = std::floor(rounded);
  Currency places = static_cast<Currency>((rounded - whole) * kCurrencyScale);
  Currency units;
  if (__builtin_mul_overflow(static_cast<Currency>(whole), kCurrencyScale, &units) ||
      __builtin_add_overflow(units, places, &units))
    return false;
  *result = value < 0 ? -units : units;
  return true;
}

Currency DoubleToCurrency(double value) {
  Currency result;
  return TryDoubleToCurrency(value, &result) ? result : Fail(6);
}

bool TryCurrencyRoundToWhole(Currency a, Currency* result) {
  if (a == kMin) return false;
  Currency magnitude = a < 0 ? -a : a;
  Currency quotient = magnitude / kCurrencyScale;
  Currency remainder = magnitude % kCurrencyScale;
  // Ties go to the even whole number: 2.5 gives 2 and 3.5 gives 4.
  if (remainder > kCurrencyScale / 2 || (remainder == kCurrencyScale / 2 && (quotient & 1)))
    ++quotient;
  Currency units;
  // Rounding up can leave the range: 922337203685477.5 would become ...478, which does not fit
  // once scaled.
  if (__builtin_mul_overflow(quotient, kCurrencyScale, &units)) return false;
  *result = a < 0 ? -units : units;
  return true;
}

Currency CurrencyRoundToWhole(Currency a) {
  Currency result;
  return TryCurrencyRoundToWhole(a, &result) ? result : Fail(6);
}

int16_t CurrencyToInteger(Currency a) {
  Currency whole = CurrencyRoundToWhole(a) / kCurrencyScale;
  // The range is tested after rounding, so 32767.4 passes as 32767 while 32767.5 rounds to 32768
  // and raises 6.
  if (whole < INT16_MIN || whole > INT16_MAX) return static_cast<int16_t>(Fail(6));
  return static_cast<int16_t>(whole);
}

int32_t CurrencyToLong(Currency a) {
  Currency whole = CurrencyRoundToWhole(a) / kCurrencyScale;
  if (whole < INT32_MIN || whole > INT32_MAX) return static_cast<int32_t>(Fail(6));
  return static_cast<int32_t>(whole);
}

bool TryCurrencyToDouble(Currency a, double* result) {
  if (a == kMin) return false;
  Currency magnitude = a < 0 ? -a : a;
  // The whole part is below 2^53 and converts exactly; converting the raw count in one step could
  // already round it.
  double value = static_cast<double>(magnitude % kCurrencyScale) * 0.0001 +
                 static_cast<double>(magnitude / kCurrencyScale);
  *result = a < 0 ? -value : value;
  return true;
}

double CurrencyToDouble(Currency a) {
  double result;
  return TryCurrencyToDouble(a, &result) ? result : static_cast<double>(Fail(6));
}

float CurrencyToSingle(Currency a) { return static_cast<float>(CurrencyToDouble(a)); }

// Collects all digits into one integer, ignoring the point's position except to count places, and
// scales at the end. *result is written only on success.
int32_t CurrencyFromText(std::string_view text, Currency* result) {
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  Currency value = 0;
  int digits = 0;
  int places = -1;  // digits after the point; -1 before it
  for (; at < text.size(); ++at) {
    char c = text[at];
    if (c == '.') {
      if (places >= 0) return 1;
      places = 0;
      continue;
    }
    if (c < '0' || c > '9') return 1;
    // A fifth place is refused even when it is zero, so "1.00000" is no Currency text.
    if (places >= 0 && ++places > 4) return 1;
    // The sign goes with each digit, so the most negative value is reachable.
    Currency digit = negative ? -(c - '0') : c - '0';
    if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, digit, &value))
      return 1;
    ++digits;
  }
  // Rejects empty text, a lone sign and a lone point; "5." passes.
  if (digits == 0) return 1;
  // Pads to four places: "1.5" has collected 15 with one place, so three more zeros make 15000.
  for (int missing = 4 - (places < 0 ? 0 : places); missing > 0; --missing) {
    if (__builtin_mul_overflow(value, 10, &value)) return 1;
  }
  *result = value;
  return 0;
}

BiString CurrencyToText(Currency a, int32_t radix) {
  if (radix != 10) {
    RaiseError(5);
    return {SharedEmptyText(), BiStringTemporary, 0};
  }
  return TemporaryStringOf(CurrencyDecimalText(a));
}
