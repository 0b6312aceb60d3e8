#include "values/biformat_number.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "values/bicurrency.h"
#include "values/bidate.h"
#include "values/bilocale.h"
#include "values/biscopedstring.h"

namespace {

constexpr int kDoubleDigits = 15;  // significant digits of a Double's text
constexpr int kSingleDigits = 7;

// The decimal digits of a number, without leading zeros in the whole part
// or trailing zeros in the fraction.
struct Digits {
  bool negative = false;
  std::string whole;
  std::string fraction;
};

void TrimFraction(Digits* digits) {
  size_t end = digits->fraction.find_last_not_of('0');
  digits->fraction.resize(end == std::string::npos ? 0 : end + 1);
}

// The number rounded to that many significant digits, in plain positional
// form (the "C" convention: no exponent, no separators).
Digits FloatingDigits(double value, int significant) {
  Digits digits;
  if (value == 0 || !std::isfinite(value)) return digits;
  digits.negative = value < 0;
  char text[64];
  char* end = std::to_chars(text, text + sizeof text, std::fabs(value),
                            std::chars_format::scientific, significant - 1).ptr;
  std::string mantissa;
  const char* at = text;
  for (; at < end && *at != 'e'; ++at)
    if (std::isdigit(static_cast<unsigned char>(*at))) mantissa += *at;
  int point = std::atoi(std::string(at + 1, static_cast<const char*>(end)).c_str()) + 1;
  if (point <= 0) {
    digits.fraction = std::string(static_cast<size_t>(-point), '0') + mantissa;
  } else if (point >= static_cast<int>(mantissa.size())) {
    digits.whole = mantissa + std::string(point - mantissa.size(), '0');
  } else {
    digits.whole = mantissa.substr(0, point);
    digits.fraction = mantissa.substr(point);
  }
  TrimFraction(&digits);
  return digits;
}

Digits CurrencyDigits(int64_t value) {
  ScopedString text(CurrencyToText(value, 10));
  std::string_view plain = text.Text();
  Digits digits;
  if (!plain.empty() && plain[0] == '-') {
    digits.negative = true;
    plain.remove_prefix(1);
  }
  size_t point = plain.find('.');
  digits.whole = std::string(plain.substr(0, point));
  if (point != std::string_view::npos) digits.fraction = std::string(plain.substr(point + 1));
  if (digits.whole == "0") digits.whole.clear();
  TrimFraction(&digits);
  return digits;
}

double PowerOfTen(int exponent) {
  return std::pow(10.0, exponent);
}

// The digits of the value rounded half away from zero at the f-th fraction
// digit, the fraction cut after f digits. The sign is the value's own.
Digits RoundedDigits(const FormatValue& value, int f) {
  Digits digits;
  switch (value.kind) {
    case FormatValue::Double: {
      double half = (value.number > 0 ? 0.5 : -0.5) * PowerOfTen(-f);
      digits = FloatingDigits(value.number + half, kDoubleDigits);
      digits.negative = value.number < 0;
      break;
    }
    case FormatValue::Single: {
      double half = (value.number > 0 ? 0.5 : -0.5) * PowerOfTen(-f);
      digits = FloatingDigits(static_cast<float>(value.number + half), kSingleDigits);
      digits.negative = value.number < 0;
      break;
    }
    case FormatValue::Currency: {
      int64_t rounded = value.currency;
      if (f < 4) {
        int64_t half = 5000;
        for (int i = 0; i < f; ++i) half /= 10;
        if (value.currency <= 0) half = -half;
        int64_t sum = 0;
        if (!__builtin_add_overflow(value.currency, half, &sum)) rounded = sum;
      }
      digits = CurrencyDigits(rounded);
      digits.negative = value.currency < 0;
      break;
    }
    case FormatValue::NoNumber: return digits;
  }
  if (static_cast<int>(digits.fraction.size()) > f) digits.fraction.resize(f);
  TrimFraction(&digits);
  return digits;
}

// "%" multiplies by 100, each scaling comma divides by 1000.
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
  if (value->kind == FormatValue::Single) value->number = static_cast<float>(value->number);
}

// Scientific form: the value shifted so that its first digit falls on the
// first integer placeholder (on the point when there is none); returns the
// exponent. A mantissa that rounds up to a further digit moves once more.
int ToScientific(const CompiledPicture& picture, FormatValue* value) {
  if (value->kind == FormatValue::Currency) *value = FormatDouble(CurrencyToDouble(value->currency));
  if (value->number == 0) return 0;
  int significant = value->kind == FormatValue::Single ? kSingleDigits : kDoubleDigits;
  Digits digits = FloatingDigits(value->number, significant);
  int magnitude = !digits.whole.empty()
                      ? static_cast<int>(digits.whole.size())
                      : -static_cast<int>(digits.fraction.find_first_not_of('0'));
  int exponent = magnitude - picture.integerDigits;
  double mantissa = value->number / PowerOfTen(exponent);
  FormatValue shifted = *value;
  shifted.number = mantissa;
  if (static_cast<int>(RoundedDigits(shifted, picture.fractionDigits).whole.size()) >
      picture.integerDigits) {
    ++exponent;
    mantissa = value->number / PowerOfTen(exponent);
  }
  value->number = value->kind == FormatValue::Single ? static_cast<float>(mantissa) : mantissa;
  return exponent;
}

std::string Number(int value, int minimumDigits) {
  char digits[16];
  std::string text(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  if (static_cast<int>(text.size()) < minimumDigits)
    text.insert(0, minimumDigits - text.size(), '0');
  return text;
}

class PicturePrinter {
public:
  PicturePrinter(const CompiledPicture& picture, double serial)
      : picture_(picture), hour_(SerialHour(serial)) {}

  // The items of [begin, end) read from the right: each placeholder takes
  // the next digit from the right, the leftmost takes all that are left,
  // then the sign.
  std::string FillFromRight(size_t begin, size_t end, const std::string& digits, bool grouping,
                            const std::string& sign) const {
    const std::vector<PictureItem>& items = picture_.items;
    size_t leftmost = end;
    for (size_t i = begin; i < end && leftmost == end; ++i)
      if (items[i].kind == PictureItem::Digit) leftmost = i;
    std::vector<std::string> pieces;
    size_t remaining = digits.size();
    int printed = 0;
    auto emit = [&](char digit) {
      if (grouping && printed > 0 && printed % 3 == 0) pieces.push_back(IntlThousandSeparator());
      ++printed;
      pieces.emplace_back(1, digit);
    };
    for (size_t i = end; i-- > begin;) {
      const PictureItem& item = items[i];
      if (item.kind != PictureItem::Digit) {
        pieces.push_back(Text(item));
      } else if (i == leftmost) {
        if (remaining == 0 && item.symbol == '0') emit('0');
        while (remaining > 0) emit(digits[--remaining]);
        pieces.push_back(sign);
      } else if (remaining > 0) {
        emit(digits[--remaining]);
      } else if (item.symbol == '0') {
        emit('0');
      }
    }
    std::string text = leftmost == end ? sign : "";
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) text += *piece;
    return text;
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
      default: return {};
    }
  }

private:
  std::string HourText(int width) const {
    if (!picture_.dayHalf) return width == 2 || hour_ == 0 ? Number(hour_, 2) : Number(hour_, 1);
    int shown = hour_ > 12 ? hour_ - 12 : hour_ == 0 ? 12 : hour_;
    return Number(shown, width);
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
  int hour_;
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
    if (picture.exponent) exponent = ToScientific(picture, &value);
    digits = RoundedDigits(value, picture.fractionDigits);
    negative = digits.negative;
  }
  // The minus sign shows in the first section only, and never in a date.
  std::string sign = negative && section == 1 && !picture.dateTokens ? "-" : "";

  size_t exponentAt = FirstOf(picture, PictureItem::Exponent);
  size_t integerEnd = std::min(FirstOf(picture, PictureItem::DecimalPoint), exponentAt);
  std::string text = printer.FillFromRight(0, integerEnd, digits.whole, picture.grouping, sign);
  text += printer.FillFromLeft(integerEnd, exponentAt, digits.fraction);
  if (exponentAt < picture.items.size()) {
    const PictureItem& item = picture.items[exponentAt];
    text += item.symbol;
    if (exponent < 0)
      text += '-';
    else if (item.sign == '+')
      text += '+';
    text += printer.FillFromRight(exponentAt + 1, picture.items.size(),
                                  Number(std::abs(exponent), 1), false, "");
  }
  return text;
}
