#pragma once
#include <string>
#include <string_view>

// The named formats of Format ("General Number", "Currency", "Fixed", ...,
// "Short Time"; localized words) and the currency picture.

// The picture a named format stands for, when the picture begins with a
// format's name (compared without regard to case over the name's length);
// else the picture itself.
std::string ResolveNamedFormat(std::string_view picture);

// The monetary conventions the currency picture is built from, as the
// standard library's locale conventions give them (127: not given).
struct CurrencyConventions {
  std::string symbol;   // empty counts as "$"
  int fractionDigits;   // 127 counts as 2
  int symbolPrecedes;   // non-zero: the symbol before the digits
  int separatedBySpace; // 1: a blank between symbol and digits in the positive form
  int negativeSignPosition;
};

// The conventions of the "C" locale, which the named format "Currency"
// uses whatever the host's locale is.
CurrencyConventions CLocaleCurrencyConventions();

// "positive;negative": digits '#,#0' with the fraction zeros, the symbol
// with a backslash before each character, in the order and with the sign
// that the conventions ask for.
std::string BuildCurrencyPicture(const CurrencyConventions& conventions);
