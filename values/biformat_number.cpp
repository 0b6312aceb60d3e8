#include "values/biformat_number.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "foundation/zuerror.h"
#include "values/bicurrency.h"
#include "values/bidate.h"
#include "values/biformat_datepart.h"
#include "values/bilocale.h"

namespace {

constexpr int kDoubleDigits = 15;  // significant digits of a Double's text
constexpr int kSingleDigits = 7;
constexpr int kCurrencyDigits = 19;  // every digit of a Currency counts

// The decimal digits of a number, without leading zeros in the whole part
// or trailing zeros in the fraction.
struct Digits {
  bool negative = false;
  std::string whole;
  std::string fraction;
};

// Drops the zeros at the end of a run of digits.
void TrimZeros(std::string* digits) {
  size_t end = digits->find_last_not_of('0');
  digits->resize(end == std::string::npos ? 0 : end + 1);
}

// A number as its significant digits and the place of the decimal point:
// the value is 0.d1d2d3... x 10^point. No digits for zero.
struct Decimal {
  bool negative = false;
  std::string digits;
  int point = 0;
  int significant = kDoubleDigits;  // the digits the value's text shows at most
};

// The digits of "d.ddde+x" text (to_chars' scientific form).
Decimal DecimalOfScientific(const char* text, const char* end) {
  Decimal decimal;
  const char* at = text;
  for (; at < end && *at != 'e'; ++at)
    if (std::isdigit(static_cast<unsigned char>(*at))) decimal.digits += *at;
  int exponent = 0;
  if (at < end) std::from_chars(at + (at[1] == '+' ? 2 : 1), end, exponent);
  decimal.point = exponent + 1;
  TrimZeros(&decimal.digits);
  return decimal;
}

// The shortest digits that read back as the value (as a Single for a
// Single), or a Currency's exact digits.
Decimal DecimalOf(const FormatValue& value) {
  char text[64];
  char* end = text;
  switch (value.kind) {
    case FormatValue::Double:
      end = std::to_chars(text, text + sizeof text, std::fabs(value.number),
                          std::chars_format::scientific).ptr;
      break;
    case FormatValue::Single:
      end = std::to_chars(text, text + sizeof text, std::fabs(static_cast<float>(value.number)),
                          std::chars_format::scientific).ptr;
      break;
    case FormatValue::Currency: {
      const uint64_t magnitude = value.currency < 0 ? 0 - static_cast<uint64_t>(value.currency)
                                                    : static_cast<uint64_t>(value.currency);
      Decimal decimal;
      decimal.digits = std::to_string(magnitude);
      decimal.point = static_cast<int>(decimal.digits.size()) - 4;  // ten-thousandths
      size_t first = decimal.digits.find_first_not_of('0');
      if (first == std::string::npos) first = decimal.digits.size();
      decimal.digits.erase(0, first);
      decimal.point -= static_cast<int>(first);
      TrimZeros(&decimal.digits);
      decimal.negative = value.currency < 0;
      decimal.significant = kCurrencyDigits;
      return decimal;
    }
    case FormatValue::NoNumber: return {};
  }
  Decimal decimal;
  if (value.number != 0 && std::isfinite(value.number)) decimal = DecimalOfScientific(text, end);
  decimal.negative = value.number < 0;
  decimal.significant = value.kind == FormatValue::Single ? kSingleDigits : kDoubleDigits;
  return decimal;
}

// Rounds half away from zero, once, after `fraction` digits of the fraction
// or after the last significant digit the value's text shows, whichever
// comes first.
void RoundDecimal(Decimal* decimal, int fraction) {
  const int keep = std::min(decimal->point + fraction, decimal->significant);
  if (keep >= static_cast<int>(decimal->digits.size())) return;
  if (keep < 0) {
    decimal->digits.clear();
    return;
  }
  const bool up = decimal->digits[static_cast<size_t>(keep)] >= '5';
  decimal->digits.resize(static_cast<size_t>(keep));
  if (up) {
    size_t at = decimal->digits.size();
    while (at > 0 && decimal->digits[at - 1] == '9') --at;
    decimal->digits.resize(at);
    if (at == 0) {
      decimal->digits = "1";
      ++decimal->point;
    } else {
      ++decimal->digits[at - 1];
    }
  }
  TrimZeros(&decimal->digits);
}

// Whether the number's text (a Double's "%.15G", a Single's "%.7G") has an
// exponent but no separator, such as 1E+20: that text is then the whole
// part.
bool HasExponentText(const Decimal& decimal) {
  return decimal.digits.size() == 1 && decimal.point > decimal.significant;
}

// The whole and fraction digits of a rounded decimal, the fraction cut
// after f digits; a Single's or Double's whole part may be its exponent
// text. The sign
// shows only when a digit other than 0 does.
Digits DigitsOf(const Decimal& decimal, int f, bool exponentText) {
  Digits digits;
  const auto& d = decimal.digits;
  if (exponentText && HasExponentText(decimal)) {
    char exponent[16];
    std::string power(exponent, std::to_chars(exponent, exponent + sizeof exponent,
                                              decimal.point - 1).ptr);
    digits.whole = d + "E+" + (power.size() < 2 ? "0" : "") + power;
  } else if (decimal.point <= 0) {
    digits.fraction = std::string(static_cast<size_t>(-decimal.point), '0') + d;
  } else if (decimal.point >= static_cast<int>(d.size())) {
    digits.whole = d + std::string(static_cast<size_t>(decimal.point) - d.size(), '0');
  } else {
    digits.whole = d.substr(0, static_cast<size_t>(decimal.point));
    digits.fraction = d.substr(static_cast<size_t>(decimal.point));
  }
  if (static_cast<int>(digits.fraction.size()) > f) digits.fraction.resize(static_cast<size_t>(f));
  TrimZeros(&digits.fraction);
  digits.negative = decimal.negative && (!digits.whole.empty() || !digits.fraction.empty());
  return digits;
}

// The digits of the value rounded half away from zero at the f-th fraction
// digit, the fraction cut after f digits. A Currency is rounded in Currency
// arithmetic, and not where the half would pass its range.
Digits RoundedDigits(const FormatValue& value, int f) {
  if (value.kind == FormatValue::Currency) {
    FormatValue rounded = value;
    if (f < 4) {
      int64_t half = 5000;
      for (int i = 0; i < f; ++i) half /= 10;
      if (value.currency <= 0) half = -half;
      int64_t sum = 0;
      if (!__builtin_add_overflow(value.currency, half, &sum)) rounded.currency = sum;
    }
    Digits digits = DigitsOf(DecimalOf(rounded), f, false);
    digits.negative = value.currency < 0 && (!digits.whole.empty() || !digits.fraction.empty());
    return digits;
  }
  Decimal decimal = DecimalOf(value);
  RoundDecimal(&decimal, f);
  return DigitsOf(decimal, f, true);
}

// "%" multiplies by 100 (a result beyond the type raises 6), each scaling
// comma divides by 1000.
void Scale(const CompiledPicture& picture, FormatValue* value) {
  for (int i = 0; i < picture.percents; ++i) {
    if (value->kind == FormatValue::Currency)
      value->currency = CurrencyMultiply(value->currency, 100 * kCurrencyScale);
    else
      value->number *= 100;
  }
  for (int i = 0; i < picture.scalingCommas; ++i) {
    if (value->kind == FormatValue::Currency)
      value->currency = CurrencyDivide(value->currency, 1000 * kCurrencyScale);
    else
      value->number /= 1000;
  }
  if (value->kind == FormatValue::Currency) return;
  const double largest = value->kind == FormatValue::Single ? std::numeric_limits<float>::max()
                                                            : std::numeric_limits<double>::max();
  if (!(std::fabs(value->number) <= largest)) return RaiseError(6);
  if (value->kind == FormatValue::Single) value->number = static_cast<float>(value->number);
}

// Scientific form: the digits of the value with the point after the
// integer placeholders (on the point when there are none); returns the
// exponent. A mantissa that rounds up to a further digit moves once more.
Digits ScientificDigits(const CompiledPicture& picture, const FormatValue& value, int* exponent) {
  Decimal decimal = DecimalOf(value);
  *exponent = 0;
  if (decimal.digits.empty()) return DigitsOf(decimal, picture.fractionDigits, false);
  if (value.kind == FormatValue::Currency) decimal.significant = kDoubleDigits;
  *exponent = decimal.point - picture.integerDigits;
  decimal.point = picture.integerDigits;
  RoundDecimal(&decimal, picture.fractionDigits);
  if (decimal.point > picture.integerDigits) {
    ++*exponent;
    decimal.point = picture.integerDigits;
  }
  return DigitsOf(decimal, picture.fractionDigits, false);
}

class PicturePrinter {
public:
  PicturePrinter(const CompiledPicture& picture, double serial)
      : picture_(picture), serial_(serial), hour_(picture.dateTokens ? SerialHour(serial) : 0),
        date_(picture.dateTokens ? SerialToDate(serial) : CalendarDate{}) {}

  // The items of [begin, end) read from the right: each placeholder takes
  // the next digit from the right, the leftmost takes all that are left,
  // then the sign.
  std::string FillFromRight(size_t begin, size_t end, const std::string& digits, bool grouping,
                            const std::string& sign) const {
    const std::vector<PictureItem>& items = picture_.items;
    size_t leftmost = end;
    for (size_t i = begin; i < end && leftmost == end; ++i)
      if (items[i].kind == PictureItem::Digit) leftmost = i;
    // Built backwards, each piece reversed, and turned round at the end.
    std::string reversed;
    auto put = [&](std::string_view piece) { reversed.append(piece.rbegin(), piece.rend()); };
    size_t remaining = digits.size();
    int printed = 0;
    auto emit = [&](char digit) {
      if (grouping && printed > 0 && printed % 3 == 0) put(IntlThousandSeparator());
      ++printed;
      reversed += digit;
    };
    for (size_t i = end; i-- > begin;) {
      const PictureItem& item = items[i];
      if (item.kind != PictureItem::Digit) {
        put(Text(item));
      } else if (i == leftmost) {
        if (remaining == 0 && item.symbol == '0') emit('0');
        while (remaining > 0) emit(digits[--remaining]);
        put(sign);
      } else if (remaining > 0) {
        emit(digits[--remaining]);
      } else if (item.symbol == '0') {
        emit('0');
      }
    }
    if (leftmost == end) put(sign);
    return {reversed.rbegin(), reversed.rend()};
  }

  // The items of [begin, end) read from the left, each placeholder taking
  // the next fraction digit.
  std::string FillFromLeft(size_t begin, size_t end, const std::string& digits) const {
    std::string text;
    size_t next = 0;
    for (size_t i = begin; i < end; ++i) {
      const PictureItem& item = picture_.items[i];
      if (item.kind != PictureItem::Digit)
        text += Text(item);
      else if (next < digits.size())
        text += digits[next++];
      else if (item.symbol == '0')
        text += '0';
    }
    return text;
  }

  std::string Text(const PictureItem& item) const {
    switch (item.kind) {
      case PictureItem::Literal: return item.text;
      case PictureItem::DecimalPoint: return IntlDecimalSeparator();
      case PictureItem::Percent: return "%";
      case PictureItem::Hour: return HourText(item.width);
      case PictureItem::DayHalf: return DayHalfText(item.text);
      case PictureItem::DatePart: return DatePartText(item, serial_, date_);
      default: return {};
    }
  }

private:
  std::string HourText(int width) const {
    if (!picture_.dayHalf) return width == 2 || hour_ == 0 ? PaddedNumber(hour_, 2) : PaddedNumber(hour_, 1);
    int shown = hour_ > 12 ? hour_ - 12 : hour_ == 0 ? 12 : hour_;
    return PaddedNumber(shown, width);
  }

  // The designator by the case of the form's first letter; "AMPM" prints
  // the localized AM and PM words.
  std::string DayHalfText(const std::string& form) const {
    bool morning = hour_ < 12;
    bool upper = std::isupper(static_cast<unsigned char>(form[0]));
    if (form.size() == 4) return LocalizedWord(morning ? kWordAM : kWordPM);
    if (form.size() == 3) return upper ? (morning ? "A" : "P") : (morning ? "a" : "p");
    return upper ? (morning ? "AM" : "PM") : (morning ? "am" : "pm");
  }

  const CompiledPicture& picture_;
  double serial_;
  int hour_;
  CalendarDate date_;
};

size_t FirstOf(const CompiledPicture& picture, PictureItem::Kind kind) {
  for (size_t i = 0; i < picture.items.size(); ++i)
    if (picture.items[i].kind == kind) return i;
  return picture.items.size();
}

}  // namespace

FormatValue FormatSingle(float value) {
  return {FormatValue::Single, value, 0};
}

FormatValue FormatDouble(double value) {
  return {FormatValue::Double, value, 0};
}

FormatValue FormatCurrency(int64_t value) {
  return {FormatValue::Currency, 0, value};
}

FormatValue FormatNoNumber() {
  return {FormatValue::NoNumber, 0, 0};
}

double FormatValueSerial(const FormatValue& value) {
  return value.kind == FormatValue::Currency ? CurrencyToDouble(value.currency) : value.number;
}

std::string RenderPicture(const CompiledPicture& picture, FormatValue value, int section) {
  PicturePrinter printer(picture, FormatValueSerial(value));
  bool negative = value.kind == FormatValue::Currency ? value.currency < 0 : value.number < 0;
  Digits digits;
  int exponent = 0;
  if (picture.numeric && value.kind != FormatValue::NoNumber) {
    Scale(picture, &value);
    digits = picture.exponent ? ScientificDigits(picture, value, &exponent)
                              : RoundedDigits(value, picture.fractionDigits);
    negative = digits.negative;
  }
  // The minus sign shows in the first section only, and never in a date.
  std::string sign = negative && section == 1 && !picture.dateTokens ? "-" : "";

  size_t exponentAt = FirstOf(picture, PictureItem::Exponent);
  size_t integerEnd = std::min(FirstOf(picture, PictureItem::DecimalPoint), exponentAt);
  // An exponent text (1E+20) is not grouped.
  const bool grouping = picture.grouping && digits.whole.find('E') == std::string::npos;
  std::string text = printer.FillFromRight(0, integerEnd, digits.whole, grouping, sign);
  text += printer.FillFromLeft(integerEnd, exponentAt, digits.fraction);
  if (exponentAt < picture.items.size()) {
    const PictureItem& item = picture.items[exponentAt];
    text += item.symbol;
    if (exponent < 0)
      text += '-';
    else if (item.sign == '+')
      text += '+';
    text += printer.FillFromRight(exponentAt + 1, picture.items.size(),
                                  PaddedNumber(std::abs(exponent), 1), false, "");
  }
  return text;
}
