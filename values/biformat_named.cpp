/*
 * Replaces a picture that begins with a localized format name by the picture text that name stands
 * for, and returns other pictures unchanged. Names are tried in enum order and the first match
 * wins, so text after the name is dropped. Most results are fixed text, but the medium date is
 * derived from the locale's short date, and the currency picture is built once from fixed
 * conventions and then reused.
 */
#include "values/biformat_named.h"

#include <cctype>
#include <climits>

#include "platform/codepage.h"
#include "values/bilocale.h"

namespace {

constexpr int kNotGiven = CHAR_MAX;

// The order carries meaning: NameNumber computes word numbers from these values and splits the
// series after kOnOff, so a new or moved entry must agree with the localized word numbers.
enum NamedFormat {
  kGeneralNumber, kCurrency, kFixed, kStandard, kPercent, kScientific, kYesNo, kTrueFalse,
  kOnOff, kGeneralDate, kLongDate, kMediumDate, kShortDate, kLongTime, kMediumTime, kShortTime,
  kNamedFormatCount,
};

bool BeginsWithName(std::string_view picture, const std::string& name) {
  // An empty name would otherwise match every picture.
  if (name.empty() || picture.size() < name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(picture[i])) !=
        std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  }
  return true;
}

int32_t NameNumber(int format) {
  // Two descending series of words: kYesNo (6) gives kWordGeneralNumber - 6, and kLongDate gives
  // kWordGeneralDate - 1.
  return format <= kOnOff ? kWordGeneralNumber - format : kWordGeneralDate - (format - kGeneralDate);
}

// The short date picture with its run of M (either case) as "mmm".
std::string MediumDatePicture() {
  std::string picture = IntlShortDate();
  // Only the first run is replaced, whatever its length: "dd.MM.yy" becomes "dd.mmm.yy". A picture
  // without an M is returned as it is.
  size_t run = picture.find_first_of("mM");
  if (run == std::string::npos) return picture;
  size_t end = picture.find_first_not_of("mM", run);
  if (end == std::string::npos) end = picture.size();
  return picture.replace(run, end - run, "mmm");
}

const std::string& CurrencyPicture() {
  static const std::string picture = BuildCurrencyPicture(CLocaleCurrencyConventions());
  return picture;
}

std::string PictureOf(int format) {
  switch (format) {
    case kGeneralNumber: return {};
    case kCurrency: return CurrencyPicture();
    case kFixed: return "#.##";
    case kStandard: return "#,#.##";
    case kPercent: return "#.##%";
    case kScientific: return "#.##E+00";
    case kYesNo:
    case kTrueFalse:
    // These three return their own localized name, so the caller's letter case and anything after
    // the name are lost.
    case kOnOff: return LocalizedWord(NameNumber(format));
    case kGeneralDate: return "c";
    case kLongDate: return "dddddd";
    case kMediumDate: return MediumDatePicture();
    case kShortDate: return "ddddd";
    case kLongTime: return "ttttt AM/PM";
    case kMediumTime: return "hh:nn AM/PM";
    default: return "hh:nn";
  }
}

// The symbol with a backslash before each character.
std::string EscapedSymbol(const std::string& symbol) {
  std::string escaped;
  for (size_t at = 0; at < symbol.size();) {
    int length = CodePageCharLen(symbol.data() + at, symbol.size() - at);
    // Stepping at least one byte guarantees that the loop ends. A multi-byte character gets a
    // single backslash before its first byte.
    size_t step = length > 0 ? static_cast<size_t>(length) : 1;
    escaped += '\\';
    escaped += symbol.substr(at, step);
    at += step;
  }
  return escaped;
}

}  // namespace

std::string ResolveNamedFormat(std::string_view picture) {
  for (int format = 0; format < kNamedFormatCount; ++format) {
    if (BeginsWithName(picture, LocalizedWord(NameNumber(format)))) return PictureOf(format);
  }
  return std::string(picture);
}

CurrencyConventions CLocaleCurrencyConventions() {
  // With these values BuildCurrencyPicture gives "\$#,#0.00;(\$#,#0.00)".
  return {"", kNotGiven, kNotGiven, kNotGiven, kNotGiven};
}

std::string BuildCurrencyPicture(const CurrencyConventions& conventions) {
  int fraction = conventions.fractionDigits == kNotGiven ? 2 : conventions.fractionDigits;
  std::string digits = "#,#0";
  // With no fraction digits the decimal point is left out too.
  if (fraction >= 1) digits += "." + std::string(static_cast<size_t>(fraction), '0');
  std::string symbol = EscapedSymbol(conventions.symbol.empty() ? "$" : conventions.symbol);
  // A value that is not given is non-zero, so the symbol then goes first.
  bool precedes = conventions.symbolPrecedes != 0;
  std::string blank = conventions.separatedBySpace == 1 ? " " : "";
  std::string positive = precedes ? symbol + blank + digits : digits + blank + symbol;
  std::string first = precedes ? symbol : digits;
  std::string second = precedes ? digits : symbol;
  std::string negative;
  // Position 3 puts the sign right before the symbol and 4 right after it, so with a trailing
  // symbol they give "#,#0.00-\$" and "#,#0.00\$-". Position 0 and a value not given both fall to
  // the parentheses.
  switch (conventions.negativeSignPosition) {
    case 1:
    case 2: negative = "-" + first + second; break;
    case 3: negative = precedes ? "-" + first + second : first + "-" + second; break;
    case 4: negative = precedes ? first + "-" + second : first + second + "-"; break;
    default: negative = "(" + first + second + ")"; break;
  }
  return positive + ";" + negative;
}
