/*
 * Builds number text without a picture. Integers and Currency go straight to decimal text, while
 * Single and Double pass through to_chars, upper-casing, the locale separator and then the tidying
 * of zeros. Tidying searches for the localized separator, so it must follow the replacement. The
 * blank for Str$ goes on last, because it depends on the finished text's first character.
 */
#include "values/biformat_general.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/zuerror.h"
#include "values/bicurrency.h"
#include "values/bidate.h"
#include "values/bilocale.h"
#include "values/biscopedstring.h"

namespace {

std::string WithStrBlank(std::string text, bool strForm) {
  if (strForm && (text.empty() || text[0] != '-')) text.insert(0, 1, ' ');
  return text;
}

template <class Integer>
std::string IntegerText(Integer value) {
  // The longest 64-bit value takes 20 characters with its sign, so 24 are enough.
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// printf's "%.<precision>G" in the "C" convention.
std::string UpperGeneralText(double value, int precision) {
  // Callers ask for at most 15 digits, and the general form turns to an exponent for very large or
  // small values, so the text fits.
  char buffer[64];
  char* end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision)
          .ptr;
  std::string text(buffer, end);
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsExponentLetter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// Drops zeros at the end of the fraction (and the separator when nothing
// is left after it) and leading zeros of the exponent digits (keeping one).
std::string TidyFraction(const std::string& text, const char* separator) {
  size_t point = text.find(separator);
  // Text without a separator comes back unchanged, exponent zeros included: "1E-05" stays as it
  // is, while "1.5E-05" goes on and becomes "1.5E-5".
  if (point == std::string::npos) return text;
  size_t fractionStart = point + std::strlen(separator);
  size_t exponent = fractionStart;
  while (exponent < text.size() && !IsExponentLetter(text[exponent]))
    ++exponent;
  size_t fractionEnd = exponent;
  while (fractionEnd > fractionStart && text[fractionEnd - 1] == '0')
    --fractionEnd;
  // An empty fraction cuts at the separator itself, so no separator is left at the end.
  std::string tidy = text.substr(0, fractionEnd == fractionStart ? point : fractionEnd);
  if (exponent == text.size()) return tidy;
  size_t digits = exponent + 1;
  if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
  size_t firstKept = digits;
  // Stopping one short of the end keeps the last exponent digit even when it is 0.
  while (firstKept + 1 < text.size() && text[firstKept] == '0')
    ++firstKept;
  return tidy + text.substr(exponent, digits - exponent) + text.substr(firstKept);
}

std::string FloatingGeneral(double value, int precision, bool strForm) {
  if (value == 0) value = 0;  // a negative zero prints as 0
  std::string text = LocalizeDecimalPoint(UpperGeneralText(value, precision));
  return WithStrBlank(TidyFraction(text, IntlDecimalSeparator()), strForm);
}

}  // namespace

std::string FormatGeneralEmpty(bool strForm) {
  // Written out here because WithStrBlank would turn an empty text into a lone blank, without the
  // 0.
  return strForm ? " 0" : "";
}

std::string FormatGeneralNull(bool strForm) {
  if (strForm) RaiseError(94);
  return {};
}

std::string FormatGeneralInteger(int16_t value, bool strForm) {
  return WithStrBlank(IntegerText(value), strForm);
}

std::string FormatGeneralLong(int32_t value, bool strForm) {
  return WithStrBlank(IntegerText(value), strForm);
}

std::string FormatGeneralSingle(float value, bool strForm) {
  // The float widens to double exactly, so seven digits are needed to hide its binary error: 0.1f
  // prints 0.1, where 15 digits would show 0.100000001490116.
  return FloatingGeneral(value, 7, strForm);
}

std::string FormatGeneralDouble(double value, bool strForm) {
  return FloatingGeneral(value, 15, strForm);
}

std::string FormatGeneralCurrency(int64_t value, bool strForm) {
  ScopedString text(CurrencyToText(value, 10));
  return WithStrBlank(std::string(text.Text()), strForm);
}

std::string FormatGeneralVariant(const VARIANT& value, bool strForm) {
  switch (value.vt) {
    case VT_EMPTY: return FormatGeneralEmpty(strForm);
    case VT_NULL: return FormatGeneralNull(strForm);
    case VT_I2: return FormatGeneralInteger(value.iVal, strForm);
    case VT_I4: return FormatGeneralLong(value.lVal, strForm);
    case VT_R4: return FormatGeneralSingle(value.fltVal, strForm);
    case VT_R8: return FormatGeneralDouble(value.dblVal, strForm);
    case VT_DATE: return FormatGeneralDouble(value.date, strForm);
    case VT_CY: return FormatGeneralCurrency(value.cyVal, strForm);
    default: RaiseError(13); return {};
  }
}

std::string LocalizeDecimalPoint(std::string text) {
  size_t point = text.find('.');
  // The separator is inserted as a string, so it may be longer than one character.
  if (point != std::string::npos) text.replace(point, 1, IntlDecimalSeparator());
  return text;
}

std::string DefaultDatePicture(double serial) {
  if (!IsSerialInDateRange(serial))
    return LocalizedWord(kWordGeneralNumber);
  double days = std::trunc(serial);
  // A truncated serial is either 0 or at least 1 in size, so this only asks whether the day is
  // zero.
  bool datePart = std::fabs(days) > 2.220446e-16;
  std::string picture = datePart ? "ddddd" : "";
  // On the 12-hour clock 2.0 gives "ddddd", 2.5 gives "ddddd ttttt AM/PM", and both 0 and 0.25
  // give "ttttt AM/PM".
  if (serial != days || !datePart) {
    if (datePart) picture += ' ';
    picture += "ttttt";
    if (IntlTime24() == 0) picture += " AM/PM";
  }
  return picture;
}
