#pragma once
#include <cstdint>
#include <string_view>

#include "foundation/bistringcell.h"

// Currency: exact decimal numbers with four places, held as a signed 64-bit
// count of 1/10000 units (-922337203685477.5808 .. 922337203685477.5807).
// The operations raise their errors through the arithmetic-error hook
// (RaiseArithmeticError): 6 out of range, 11 division by zero. While
// constants are folded that hook returns, and the operation then returns
// whatever it holds; constant folding and run time compute the same values.
using Currency = int64_t;

inline constexpr Currency kCurrencyScale = 10000;

Currency CurrencyAdd(Currency a, Currency b);
Currency CurrencySubtract(Currency a, Currency b);
Currency CurrencyNegate(Currency a);  // the most negative value raises 6
Currency CurrencyAbs(Currency a);
int16_t CurrencySign(Currency a);          // -1, 0 or 1
int32_t CurrencyCompare(Currency a, Currency b);  // -1, 0 or 1
// The exact product divided by 10000, truncated toward zero.
Currency CurrencyMultiply(Currency a, Currency b);
// a x 10000 / b, rounded to the nearest unit with ties to the even quotient.
Currency CurrencyDivide(Currency a, Currency b);
// The remainder of the raw values, with the sign of the dividend.
Currency CurrencyMod(Currency a, Currency b);

// Bitwise operations on the raw 64-bit values.
Currency CurrencyNot(Currency a);
Currency CurrencyAnd(Currency a, Currency b);
Currency CurrencyOr(Currency a, Currency b);
Currency CurrencyXor(Currency a, Currency b);
Currency CurrencyEqv(Currency a, Currency b);
Currency CurrencyImp(Currency a, Currency b);

// The whole part (truncated) to *whole; returns the remainder of the raw
// value by 10000 (same sign).
int32_t CurrencyToParts(Currency a, int64_t* whole);

Currency LongToCurrency(int32_t value);
// Rounds half away from zero at the fourth place; a magnitude above
// 922337203685477.5 raises 6.
Currency DoubleToCurrency(double value);
// Rounded to a whole number, ties to even; the most negative value raises 6.
Currency CurrencyRoundToWhole(Currency a);
// The whole-number rounding as an Integer or Long; out of range raises 6.
int16_t CurrencyToInteger(Currency a);
int32_t CurrencyToLong(Currency a);
// The most negative value raises 6.
double CurrencyToDouble(Currency a);
float CurrencyToSingle(Currency a);

// The same conversions without raising: false when out of range.
bool TryDoubleToCurrency(double value, Currency* result);
bool TryCurrencyRoundToWhole(Currency a, Currency* result);
bool TryCurrencyToDouble(Currency a, double* result);

// Reads "[+|-]digits[.digits]" (the point may come first, at most four
// places): 0 with *result set, or 1 when the text is no Currency text or
// does not fit.
int32_t CurrencyFromText(std::string_view text, Currency* result);
// The decimal text as a new temporary String: "1.5", "2", "0.0005",
// "-3.75". Only radix 10 is in use; another radix raises 5.
BiString CurrencyToText(Currency a, int32_t radix);
