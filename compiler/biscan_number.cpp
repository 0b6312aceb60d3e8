#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "compiler/biscan_internal.h"
#include "compiler/bisource.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "values/bicurrency.h"
#include "values/typecodes.h"

namespace scan_internal {

namespace {

constexpr double kSingleLimit = 3.4028235e38;

struct NumberText {
  bool fraction = false;  // a decimal point or an exponent
  bool exponent = false;
  bool dExponent = false;  // the exponent was written with "D"
};

// Appends the digits from c on; returns the character after them.
int32_t AppendDigits(int32_t c) {
  while (IsDigit(c)) {
    AppendText(c);
    c = ReadChar();
  }
  return c;
}

// "1.50" is read as "1.5", "100." as "100".
void TrimFraction() {
  while (TextLength() > 0 && Text()[TextLength() - 1] == '0') DropTextEnd(1);
  if (TextLength() > 0 && Text()[TextLength() - 1] == '.') DropTextEnd(1);
  if (TextLength() == 0) AppendText('0');
}

bool OnlyZeros(std::string_view text) { return text.find_first_not_of("0.") == text.npos; }

// The decimal exponent of the text's leading digit: positive for a value of
// 10 or more, negative below 1. Read with saturation, so any exponent text
// gives an answer.
int64_t DecimalMagnitude(std::string_view text) {
  size_t exponentAt = text.find('E');
  std::string_view mantissa = text.substr(0, exponentAt);
  int64_t exponent = 0;
  if (exponentAt != text.npos) {
    std::string_view digits = text.substr(exponentAt + 1);
    bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    for (char digit : digits) exponent = std::min<int64_t>(exponent * 10 + (digit - '0'), 1 << 30);
    if (negative) exponent = -exponent;
  }
  size_t point = mantissa.find('.');
  size_t integerDigits = point == mantissa.npos ? mantissa.size() : point;
  size_t first = mantissa.find_first_not_of("0.");
  // The leading digit's place: integer digits count up from 0, fraction
  // digits down from -1.
  int64_t place = first < integerDigits ? static_cast<int64_t>(integerDigits - first) - 1
                                        : -static_cast<int64_t>(first - integerDigits);
  return place + exponent;
}

// The text as a Double, read in the "C" convention whatever the locale.
// A value too large is error 6, a nonzero value too small error 8.
bool ConvertDouble(TokenRecord* token, double* value) {
  std::string_view text(Text(), TextLength());
  *value = 0;
  if (OnlyZeros(text)) return true;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  if (error == std::errc::result_out_of_range) {
    RefuseToken(token, DecimalMagnitude(text) >= 0 ? kValueAboveRange : kValueBelowRange);
    return false;
  }
  if (error != std::errc() || end != text.data() + text.size()) {
    RefuseToken(token, kIllegalNumber);
    return false;
  }
  return true;
}

// The Single nearest to the text itself, not to its Double: each literal
// has the exact bits its text names. A nonzero value too small for a
// Single is error 8, as it is for a Double.
bool ConvertSingle(TokenRecord* token, double value, float* single) {
  *single = 0;
  if (value == 0) return true;
  std::string_view text(Text(), TextLength());
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *single);
  if (error != std::errc::result_out_of_range) return true;
  RefuseToken(token, kValueBelowRange);
  return false;
}

void SetNumber(TokenRecord* token, int32_t valueType, int32_t declaredType) {
  token->code = kTokenNumber;
  token->valueType = valueType;
  token->declaredType = declaredType;
}

// The number without a suffix: Integer, Long or Double by its value.
int32_t UntypedNumber(TokenRecord* token, const NumberText& form, double value) {
  if (form.fraction || value > 2147483647.0) {
    SetNumber(token, kTypeDouble, 0);
    token->payload.doubleValue = value;
  } else if (value > 32767.0) {
    SetNumber(token, kTypeLong, 0);
    token->payload.longValue = static_cast<int32_t>(value);
  } else {
    SetNumber(token, kTypeInteger, 0);
    token->payload.integer = static_cast<int16_t>(value);
  }
  return kTokenNumber;
}

// The number with the type its suffix names.
int32_t TypedNumber(TokenRecord* token, const NumberText& form, double value, int32_t suffix) {
  switch (suffix) {
    case '!':
      if (form.dExponent || std::fabs(value) > kSingleLimit)
        return RefuseToken(token, kIllegalNumber);
      if (!ConvertSingle(token, value, &token->payload.single)) return kTokenScanError;
      SetNumber(token, kTypeSingle, kTypeSingle);
      return kTokenNumber;
    case '#':
      if (form.exponent && !form.dExponent) return RefuseToken(token, kIllegalNumber);
      SetNumber(token, kTypeDouble, kTypeDouble);
      token->payload.doubleValue = value;
      return kTokenNumber;
    case '%':
      if (form.fraction || value > 32767.0) return RefuseToken(token, kIllegalNumber);
      SetNumber(token, kTypeInteger, kTypeInteger);
      token->payload.integer = static_cast<int16_t>(value);
      return kTokenNumber;
    case '&':
      if (form.fraction || value > 2147483647.0) return RefuseToken(token, kIllegalNumber);
      SetNumber(token, kTypeLong, kTypeLong);
      token->payload.longValue = static_cast<int32_t>(value);
      return kTokenNumber;
    case '@': {
      Currency currency = 0;
      if (CurrencyFromText(std::string_view(Text(), TextLength()), &currency) != 0)
        return RefuseToken(token, kIllegalNumber);
      SetNumber(token, kTypeCurrency, kTypeCurrency);
      token->payload.currency = currency;
      return kTokenNumber;
    }
    default:  // "$"
      return RefuseToken(token, kIllegalNumber);
  }
}

bool IsNumberSuffix(int32_t c) {
  return c == '!' || c == '#' || c == '%' || c == '&' || c == '@' || c == '$';
}

bool IsDigitOfBase(int32_t c, int32_t base) {
  if (base == 8) return c >= '0' && c <= '7';
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

uint32_t DigitValue(int32_t c) {
  if (IsDigit(c)) return static_cast<uint32_t>(c - '0');
  return static_cast<uint32_t>((c | 0x20) - 'a' + 10);
}

}  // namespace

int32_t ScanNumber(TokenRecord* token, int32_t first, bool afterDot) {
  NumberText form;
  ClearText();
  if (afterDot) {
    AppendTextBytes("0.", 2);
    form.fraction = true;
  }
  int32_t c = AppendDigits(first);
  if (c == '.' && !afterDot) {
    AppendText('.');
    c = AppendDigits(ReadChar());
    form.fraction = true;
  }
  if (form.fraction) TrimFraction();
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    form.exponent = true;
    form.dExponent = c == 'D' || c == 'd';
    form.fraction = true;
    AppendText('E');
    c = ReadChar();
    if (c == '+' || c == '-') {
      AppendText(c);
      c = ReadChar();
    }
    if (!IsDigit(c)) AppendText('0');
    c = AppendDigits(c);
  }
  double value = 0;
  if (c != '@' && !ConvertDouble(token, &value)) return kTokenScanError;
  if (!IsNumberSuffix(c)) {
    UngetChar(c);
    return UntypedNumber(token, form, value);
  }
  return TypedNumber(token, form, value, c);
}

int32_t ScanRadixNumber(TokenRecord* token, int32_t base) {
  uint64_t value = 0;
  bool overflow = false;
  int32_t c = ReadChar();
  for (; IsDigitOfBase(c, base); c = ReadChar()) {
    value = value * static_cast<uint64_t>(base) + DigitValue(c);
    if (value > 0xFFFFFFFFu) {
      overflow = true;
      value = 0;
    }
  }
  if (overflow) {
    UngetChar(c);
    return RefuseToken(token, kIllegalNumber);
  }
  if (c == '&' || value > 0xFFFF) {
    if (c == '%') return RefuseToken(token, kIllegalNumber);
    if (c != '&') UngetChar(c);
    SetNumber(token, kTypeLong, 0);
    token->payload.longValue = static_cast<int32_t>(static_cast<uint32_t>(value));
    return kTokenNumber;
  }
  if (c != '%') UngetChar(c);
  SetNumber(token, kTypeInteger, 0);
  token->payload.integer = static_cast<int16_t>(static_cast<uint16_t>(value));
  return kTokenNumber;
}

}  // namespace scan_internal
