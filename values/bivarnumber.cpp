#include <charconv>
#include <cmath>
#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "values/bilocale.h"
#include "values/bivariant.h"
#include "values/bivariant_internal.h"

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digit's value in the radix (8 or 16), or -1.
int DigitValue(char c, int radix) {
  int value = -1;
  if (IsDigit(c)) value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < radix ? value : -1;
}

// After the number: blanks and tabs, then the end or a comma and anything.
bool TailAllowed(std::string_view tail) {
  size_t at = 0;
  while (at < tail.size() && IsBlankOrTab(tail[at])) ++at;
  return at == tail.size() || tail[at] == ',';
}

// "&H" hexadecimal or "&O" octal digits, accumulated as a Double; the text
// starts at the "&". Sets *used to the bytes read.
bool ReadRadixNumber(std::string_view text, double* value, size_t* used) {
  if (text.size() < 2) return false;
  char letter = text[1];
  int radix = letter == 'H' || letter == 'h' ? 16 : letter == 'O' || letter == 'o' ? 8 : 0;
  if (radix == 0) return false;
  size_t at = 2;
  double result = 0;
  for (int digit; at < text.size() && (digit = DigitValue(text[at], radix)) >= 0; ++at)
    result = result * radix + digit;
  if (at == 2) return false;
  *value = result;
  *used = at;
  return true;
}

// A decimal number in the "C" convention: sign, digits with at most one
// point, an optional exponent. Sets *used to the bytes read; false when
// there are no digits or the value is out of the Double range.
bool ReadDecimalNumber(std::string_view text, double* value, size_t* used) {
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  size_t start = at;
  size_t digits = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) ++digits;
  if (at < text.size() && text[at] == '.')
    for (++at; at < text.size() && IsDigit(text[at]); ++at) ++digits;
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && IsDigit(text[exponent])) {
      at = exponent;
      while (at < text.size() && IsDigit(text[at])) ++at;
    }
  }
  auto [end, error] = std::from_chars(text.data() + start, text.data() + at, *value);
  if (error != std::errc() || end != text.data() + at) return false;
  if (negative) *value = -*value;
  *used = at;
  return true;
}

// Numbers are read in the "C" convention whatever the "intl" profile says
// (its separators decide only what the user sees): "." is the decimal point
// and "," the thousands separator.
std::string WithoutThousandSeparators(std::string_view text) {
  std::string result;
  for (char c : text)
    if (c != ',') result += c;
  return result;
}

}  // namespace

bool ParseVariantNumber(std::string_view text, double* value) {
  size_t at = 0;
  while (at < text.size() && IsBlankOrTab(text[at])) ++at;
  bool leadingComma = at < text.size() && text[at] == ',';
  if (leadingComma) ++at;
  std::string_view rest = text.substr(at);

  size_t used = 0;
  if (!rest.empty() && rest[0] == '&') {
    if (!ReadRadixNumber(rest, value, &used)) return false;
    return leadingComma || TailAllowed(rest.substr(used));
  }
  std::string number = WithoutThousandSeparators(rest);
  if (!ReadDecimalNumber(number, value, &used)) return false;
  return leadingComma || TailAllowed(std::string_view(number).substr(used));
}

int32_t ConvertNumericText(VARIANT* variant) {
  double value;
  if (!ParseVariantNumber(NarrowTextOf(variant->bstrVal), &value)) return kTypeMismatch;
  if (!std::isfinite(value)) return kValueAboveRange;
  ClearVariant(variant);
  double fraction = value - std::trunc(value);
  bool whole = std::fabs(fraction) < 0x1p-52;
  if (whole && value >= INT16_MIN && value <= INT16_MAX) {
    variant->vt = VT_I2;
    variant->iVal = static_cast<int16_t>(value);
  } else if (whole && value >= INT32_MIN && value <= INT32_MAX) {
    variant->vt = VT_I4;
    variant->lVal = static_cast<int32_t>(value);
  } else {
    variant->vt = VT_R8;
    variant->dblVal = value;
  }
  return 0;
}

void StringVariantToNumber(VARIANT* variant) {
  int32_t error = ConvertNumericText(variant);
  if (error == 0) return;
  ClearVariant(variant);
  if (error == kValueAboveRange)
    RaiseArithmeticError(error);
  else
    RaiseError(error);
}

void VariantToNumeric(VARIANT* destination, VARIANT* source) {
  switch (source->vt) {
    case VT_EMPTY:
      ClearVariant(destination);
      destination->vt = VT_I2;
      return;
    case VT_BSTR:
      StringVariantToNumber(source);
      break;
    case VT_DATE:
      source->vt = VT_R8;
      break;
    case VT_BOOL:
      source->vt = VT_I2;
      break;
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
      break;
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_VARIANT:
    case VT_UNKNOWN:
      return FailConversion(destination, source, 13);
    default:
      return FailConversion(destination, source, 51);
  }
  MoveVariant(destination, source);
}
