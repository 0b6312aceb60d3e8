#include "values/binumtext.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/zuerror.h"
#include "values/biwideblank.h"

namespace {

// A cursor over the text; reading past the end gives NUL.
class TextCursor {
public:
  explicit TextCursor(std::string_view text) : text_(text) {}
  char Peek(size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  void Skip(size_t count = 1) { pos_ += count; }
  bool AtEnd() const { return pos_ >= text_.size(); }

  // Skips tabs, line feeds, carriage returns and blanks, the double-byte
  // blank when asked, and commas when asked.
  void SkipBlanks(bool wideBlank, bool commas) {
    for (;;) {
      char c = Peek();
      if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || (commas && c == ',')) {
        Skip();
        continue;
      }
      int wide = wideBlank ? WideBlankLength(text_.data() + pos_, text_.size() - pos_) : 0;
      if (wide == 0) return;
      Skip(wide);
    }
  }

private:
  std::string_view text_;
  size_t pos_ = 0;
};

bool IsBlank(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

int DigitValue(char c, int radix) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  return value < radix ? value : -1;
}

// The radix that "&H", "&O" (or "&" alone before another character) select,
// and the number of characters of the prefix after the "&".
int RadixAfterAmpersand(char letter, size_t* prefix) {
  *prefix = 1;
  if (letter == 'H' || letter == 'h') return 16;
  if (letter == 'O' || letter == 'o') return 8;
  *prefix = 0;
  return 8;
}

// Reads a decimal text in the "C" convention; false on overflow (an
// underflow gives 0 or a denormal value).
bool ReadCDouble(const std::string& text, double* value) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  errno = 0;
  *value = strtod_l(text.c_str(), nullptr, cLocale);
  return !(errno == ERANGE && std::isinf(*value));
}

// Raises a Val error; the value when the raise returns.
double RaiseValError(int32_t number) {
  RaiseError(number);
  return 0;
}

// The "&H" / "&O" branch of Val; the cursor is on the "&".
double ValRadix(TextCursor& cursor) {
  cursor.Skip();
  if (cursor.AtEnd()) return 0;
  size_t prefix = 0;
  int radix = RadixAfterAmpersand(cursor.Peek(), &prefix);
  cursor.Skip(prefix);
  if (cursor.Peek() == '-') return RaiseValError(6);
  if (cursor.Peek() == '+') cursor.Skip();
  uint64_t value = 0;
  for (int digit; (digit = DigitValue(cursor.Peek(), radix)) >= 0; cursor.Skip()) {
    value = value * radix + digit;
    if (value > UINT32_MAX) return RaiseValError(6);  // beyond 32 bits: no Long holds it
  }
  if (cursor.Peek() != '&' && value >= 32768 && value <= 65535)
    return static_cast<double>(value) - 65536;
  if (value > INT32_MAX) return static_cast<double>(value) - 4294967296.0;
  return static_cast<double>(value);
}

// Appends decimal digits to the text, ignoring blanks between them; returns
// how many were appended.
int AppendDigits(TextCursor& cursor, std::string& text) {
  int count = 0;
  for (; !cursor.AtEnd(); cursor.Skip()) {
    char c = cursor.Peek();
    if (c >= '0' && c <= '9') {
      text += c;
      ++count;
    } else if (!IsBlank(c)) {
      break;
    }
  }
  return count;
}

// The exponent after "E": blanks skipped, a sign, digits with blanks
// ignored; the magnitude saturates far beyond any Double's range.
long ReadExponent(TextCursor& cursor) {
  cursor.SkipBlanks(false, false);
  bool negative = cursor.Peek() == '-';
  if (negative || cursor.Peek() == '+') cursor.Skip();
  long exponent = 0;
  for (; !cursor.AtEnd(); cursor.Skip()) {
    char c = cursor.Peek();
    if (c >= '0' && c <= '9') {
      if (exponent < 100000) exponent = exponent * 10 + (c - '0');
    } else if (!IsBlank(c)) {
      break;
    }
  }
  return negative ? -exponent : exponent;
}

// Whether the value fits the type of the suffix after it ("%", "&", "@").
bool FitsTypeSuffix(char suffix, double value, int fractionDigits) {
  if (suffix == '%') return value >= -32768 && value <= 32767;
  if (suffix == '&') return value >= -2147483648.0 && value <= 2147483647.0;
  if (suffix == '@')
    return value >= -922337203685477.625 && value <= 922337203685477.625 && fractionDigits <= 4;
  return true;
}

}  // namespace

double RoundToEven(double x) {
  double a = std::fabs(x);
  double c = std::floor(a);
  double fudge = std::trunc(std::fmod(c, 2) + 2.220446049250313e-16) != 0 ? 0.01 : 0;
  if (a + fudge - c > 0.5) c = std::ceil(a);
  return x < 0 ? -c : c;
}

bool IsNumericText(std::string_view text) {
  if (text == ".") return true;
  TextCursor cursor(text);
  cursor.SkipBlanks(true, true);
  bool sign = cursor.Peek() == '+' || cursor.Peek() == '-';
  if (sign) cursor.Skip();

  if (cursor.Peek() == '&') {
    if (sign) return false;
    char letter = cursor.Peek(1);
    int radix = letter == 'H' || letter == 'h' ? 16 : letter == 'O' || letter == 'o' ? 8 : 0;
    if (radix == 0) return false;
    cursor.Skip(2);
    double value = 0;
    for (int digit; (digit = DigitValue(cursor.Peek(), radix)) >= 0; cursor.Skip()) {
      value = value * radix + digit;
      if (value > 1.7976931348623157e308) return false;
    }
    cursor.SkipBlanks(true, false);
    return cursor.AtEnd() && value <= 4294967295.0;
  }

  char first = cursor.Peek();
  if (!(first >= '0' && first <= '9') && first != '.') return false;
  int digits = 0;
  double value = 0;
  for (char c; (c = cursor.Peek()) >= '0' && c <= '9'; cursor.Skip(), ++digits) {
    value = value * 10 + (c - '0');
    if (value > 1.7976931348623158e307) return false;
  }
  if (cursor.Peek() == '.') {
    cursor.Skip();
    for (char c; (c = cursor.Peek()) >= '0' && c <= '9'; cursor.Skip())
      ++digits;
  }
  if (digits == 0) return false;
  if (cursor.Peek() == 'E' || cursor.Peek() == 'e') {
    cursor.Skip();
    bool negative = cursor.Peek() == '-';
    if (negative || cursor.Peek() == '+') cursor.Skip();
    int exponentDigits = 0;
    long exponent = 0;
    for (char c; (c = cursor.Peek()) >= '0' && c <= '9'; cursor.Skip(), ++exponentDigits) {
      if (exponent <= 308) exponent = exponent * 10 + (c - '0');
    }
    if (exponentDigits == 0 || (!negative && exponent > 308)) return false;  // 10^e overflows
  }
  if (cursor.Peek() == '%') cursor.Skip();
  cursor.SkipBlanks(true, false);
  return cursor.AtEnd() || cursor.Peek() == ',';
}

double ValText(std::string_view text) {
  TextCursor cursor(text);
  cursor.SkipBlanks(true, true);
  bool negative = cursor.Peek() == '-';
  bool sign = negative || cursor.Peek() == '+';
  if (sign) {
    cursor.Skip();
    cursor.SkipBlanks(false, false);
  }
  if (cursor.Peek() == '&') {
    return sign ? RaiseValError(13) : ValRadix(cursor);
  }

  std::string number = "0";  // a text without digits reads as 0
  AppendDigits(cursor, number);
  int fractionDigits = -1;  // -1: no decimal point
  if (cursor.Peek() == '.') {
    cursor.Skip();
    number += '.';
    fractionDigits = AppendDigits(cursor, number);
    if (cursor.Peek() == '%' || cursor.Peek() == '&') return RaiseValError(13);
  }
  if (cursor.Peek() == 'E' || cursor.Peek() == 'e') {
    cursor.Skip();
    number += 'e' + std::to_string(ReadExponent(cursor));
  }
  double value = 0;
  if (!ReadCDouble(number, &value)) return RaiseValError(6);
  if (negative) value = -value;
  if (!FitsTypeSuffix(cursor.Peek(), value, fractionDigits)) return RaiseValError(13);
  return value;
}
