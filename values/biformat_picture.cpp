#include "values/biformat_picture.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/zustrutil.h"
#include "platform/codepage.h"
#include "values/bidate.h"
#include "values/bilocale.h"

namespace {

size_t CharLength(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  int length = CodePageCharLen(text.data() + at, text.size() - at);
  return length > 0 ? static_cast<size_t>(length) : 1;
}

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Token letters: c, n, q and w in lower case only, the others in either.
bool IsTokenLetter(char c) {
  return c != '\0' && std::strchr("cdDhHmMnqsStTwyY", c) != nullptr;
}

size_t LongestRun(char letter) {
  switch (letter) {
    case 'd': return 6;
    case 'm':
    case 'y': return 4;
    case 'c':
    case 'q': return 1;
    case 't': return SIZE_MAX;  // only "ttttt" compiles
    default: return 2;
  }
}

// A run of the same token letter, cut at the longest token.
size_t RunLength(std::string_view picture, size_t at) {
  char first = picture[at];
  char letter = Lower(first);
  bool eitherCase = std::strchr("cnqw", first) == nullptr;
  size_t longest = LongestRun(letter);
  size_t run = 1;
  while (run < longest && at + run < picture.size() &&
         (eitherCase ? Lower(picture[at + run]) == letter : picture[at + run] == first))
    ++run;
  return run;
}

// The length of an AM/PM form at the start of the text, or 0.
size_t DayHalfLength(std::string_view text) {
  for (std::string_view form : {"am/pm", "ampm", "a/p"}) {
    if (text.size() < form.size()) continue;
    bool same = true;
    for (size_t i = 0; i < form.size(); ++i) same &= Lower(text[i]) == form[i];
    if (same) return form.size();
  }
  return 0;
}

class SectionCompiler {
public:
  SectionCompiler(double serial, CompiledPicture* out) : serial_(serial), out_(out) {}

  bool Compile(std::string_view picture) {
    size_t at = 0;
    while (at < picture.size()) {
      if (!CompileAt(picture, &at)) return false;
    }
    return true;
  }

private:
  // Locale pictures compiled in place of a token; one that reaches its own
  // token again fails.
  enum Expansion { kShortDate, kLongDate, kTimePicture, kGeneralDate, kExpansionCount };

  bool CompileAt(std::string_view picture, size_t* at) {
    char c = picture[*at];
    bool digitBefore = previousDigit_;
    previousDigit_ = false;
    switch (c) {
      case '"': {
        size_t close = picture.find('"', *at + 1);
        if (close == std::string_view::npos) return false;
        AddLiteral(picture.substr(*at + 1, close - *at - 1));
        *at = close + 1;
        return true;
      }
      case '\\': {
        size_t length = CharLength(picture, *at + 1);
        AddLiteral(picture.substr(*at + 1, length));  // a backslash at the end is dropped
        *at += 1 + length;
        return true;
      }
      case '#':
      case '0':
        ++*at;
        if (out_->dateTokens) {
          AddLiteral(std::string_view(&c, 1));
          return true;
        }
        AddDigit(c);
        return true;
      case '%':
        ++*at;
        if (out_->scalingCommas > 0) return false;
        ++out_->percents;
        out_->items.push_back({PictureItem::Percent, "%"});
        return true;
      case ',': return CompileComma(picture, at, digitBefore);
      case '.':
        ++*at;
        if (out_->dateTokens || out_->pointSeen) {
          AddLiteral(".");
          return true;
        }
        out_->pointSeen = out_->numeric = true;
        out_->items.push_back({PictureItem::DecimalPoint, {}});
        return true;
      case '/':
      case ':':
        ++*at;
        if (out_->numeric) {
          AddLiteral(std::string_view(&c, 1));
        } else {
          AddLiteral(c == '/' ? IntlDateSeparator() : IntlTimeSeparator());
          out_->dateTokens = true;
        }
        return true;
      case 'E':
      case 'e':
        if (digitSeen_ && !out_->dateTokens && !out_->exponent) return CompileExponent(picture, at);
        break;
      default: break;
    }
    if (size_t form = DayHalfLength(picture.substr(*at))) {
      if (out_->numeric) return false;
      out_->dateRange = true;
      PictureItem item{PictureItem::DayHalf, std::string(picture.substr(*at, form))};
      out_->items.push_back(item);
      out_->dayHalf = out_->dateTokens = true;
      *at += form;
      return true;
    }
    if (doubleByte_ && IsDoubleByteToken(picture, *at)) {
      if (out_->numeric) return false;
      size_t run = DoubleByteRun(picture, *at);
      *at += run;
      out_->dateTokens = out_->dateRange = true;
      hourSeen_ = false;
      AddDatePart(Lower(c), static_cast<int>(run));
      return true;
    }
    if (IsTokenLetter(c)) {
      if (out_->numeric) return false;
      out_->dateRange = true;
      size_t run = RunLength(picture, *at);
      *at += run;
      out_->dateTokens = true;
      return CompileToken(Lower(c), static_cast<int>(run), picture, at);
    }
    size_t length = CharLength(picture, *at);
    AddLiteral(picture.substr(*at, length));
    *at += length;
    return true;
  }

  void AddLiteral(std::string_view text) {
    if (!out_->items.empty() && out_->items.back().kind == PictureItem::Literal)
      out_->items.back().text += text;
    else
      out_->items.push_back({PictureItem::Literal, std::string(text)});
  }

  void AddDigit(char symbol) {
    PictureItem item{PictureItem::Digit, {}};
    item.symbol = symbol;
    out_->items.push_back(item);
    out_->numeric = true;
    digitSeen_ = previousDigit_ = true;
    if (out_->exponent) return;
    if (out_->pointSeen)
      ++out_->fractionDigits;
    else
      ++out_->integerDigits;
  }

  // A comma after a placeholder groups thousands (a placeholder follows)
  // or scales by 1/1000 (with each comma directly after it); anywhere else
  // it is literal.
  bool CompileComma(std::string_view picture, size_t* at, bool digitBefore) {
    ++*at;
    if (!digitBefore) {
      AddLiteral(",");
      return true;
    }
    if (out_->exponent) return true;
    if (out_->pointSeen) return false;
    if (*at < picture.size() && (picture[*at] == '#' || picture[*at] == '0')) {
      out_->grouping = true;
      return true;
    }
    if (out_->percents > 0) return false;
    ++out_->scalingCommas;
    for (; *at < picture.size() && picture[*at] == ','; ++*at) ++out_->scalingCommas;
    return true;
  }

  void AddDatePart(char letter, int run) {
    PictureItem item{PictureItem::DatePart, {}};
    item.symbol = letter;
    item.width = run;
    out_->items.push_back(item);
  }

  bool CompileExponent(std::string_view picture, size_t* at) {
    if (*at + 1 >= picture.size() || (picture[*at + 1] != '+' && picture[*at + 1] != '-'))
      return false;
    PictureItem item{PictureItem::Exponent, {}};
    item.symbol = picture[*at];
    item.sign = picture[*at + 1];
    out_->items.push_back(item);
    out_->exponent = true;
    *at += 2;
    return true;
  }

  bool CompileToken(char letter, int run, std::string_view picture, size_t* at) {
    bool minutesFollow = hourSeen_;
    hourSeen_ = false;
    switch (letter) {
      case 'd':
        if (run <= 4) break;
        return run == 5 ? Expand(kShortDate, ShortDatePicture()) : Expand(kLongDate, IntlLongDate());
      case 'm':
        if (run <= 2 && minutesFollow) letter = 'n';  // minutes after an hour
        break;
      case 'h': {
        PictureItem item{PictureItem::Hour, {}};
        item.width = run;
        out_->items.push_back(item);
        hourSeen_ = true;
        return true;
      }
      case 't':
        return run == 5 &&
               Expand(kTimePicture, IntlHourLeadingZero() == 1 ? "hh:nn:ss" : "h:nn:ss");
      case 'c':
        if (*at < picture.size() && picture[*at] == ' ') ++*at;
        return Expand(kGeneralDate, GeneralDatePicture());
    }
    AddDatePart(letter, run);  // d, w, m, q, y, n and s print the value's parts
    return true;
  }

  // Whether the value has the shape; the compiled form depends on it then.
  bool HasShape(SerialShape bit) {
    out_->shapeMask |= bit;
    if (!SerialShapeOf(serial_, bit)) return false;
    out_->shape |= bit;
    return true;
  }

  bool Expand(Expansion expansion, const std::string& picture) {
    if (expanding_[expansion]) return false;
    expanding_[expansion] = true;
    bool compiled = Compile(picture);
    expanding_[expansion] = false;
    return compiled;
  }

  // The short date picture, its two-letter year run widened to four
  // letters for a year outside 1900..1999.
  std::string ShortDatePicture() {
    std::string picture = IntlShortDate();
    if (HasShape(kShapeIn1900s)) return picture;
    const char* run = ZuStrPBrk(picture.c_str(), "yY");  // whole characters only
    if (!run) return picture;
    size_t year = static_cast<size_t>(run - picture.c_str());
    size_t end = std::min(picture.find_first_not_of("yY", year), picture.size());
    if (end - year == 2) picture.insert(year, "yy");
    return picture;
  }

  // "c": the time alone without a date part, the date alone without a time
  // part, else both; the short date picture as it stands (only "ddddd"
  // widens its year).
  std::string GeneralDatePicture() {
    std::string time = IntlHourLeadingZero() == 1 ? "hh:nn:ss" : "h:nn:ss";
    if (IntlTime24() == 0) time += " AM/PM";
    if (HasShape(kShapeNoDate)) return time;
    if (HasShape(kShapeNoTime)) return IntlShortDate();
    return std::string(IntlShortDate()) + " " + time;
  }

  // Tokens of double-byte code pages: "aaa" and "aaaa" (day names), "g" to
  // "ggg" (era letter, short name and name) and "e", "ee" (year of the era).
  static bool IsDoubleByteToken(std::string_view picture, size_t at) {
    char c = picture[at];
    if (c == 'g' || c == 'G' || c == 'e') return true;
    return c == 'a' && picture.substr(at, 3) == "aaa";
  }

  static size_t DoubleByteRun(std::string_view picture, size_t at) {
    char c = picture[at];
    bool era = Lower(c) == 'g';  // "g" in either case, "a" and "e" in lower case only
    size_t longest = c == 'a' ? 4 : era ? 3 : 2;
    size_t run = 1;
    while (run < longest && at + run < picture.size() &&
           (era ? Lower(picture[at + run]) == 'g' : picture[at + run] == c))
      ++run;
    return run;
  }

  double serial_;
  CompiledPicture* out_;
  bool doubleByte_ = CodePageGetKind() == CodePageKind::DoubleByte;
  bool digitSeen_ = false;
  bool previousDigit_ = false;
  bool hourSeen_ = false;
  bool expanding_[kExpansionCount] = {};
};

}  // namespace

std::string PaddedNumber(int value, int minimumDigits) {
  char digits[16];
  std::string text(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  if (static_cast<int>(text.size()) < minimumDigits)
    text.insert(0, minimumDigits - text.size(), '0');
  return text;
}

uint8_t SerialShapeOf(double serial, uint8_t mask) {
  uint8_t shape = 0;
  const double days = std::trunc(serial);
  if (mask & kShapeIn1900s) {
    const int year = SerialToDate(serial).year;
    if (year >= 1900 && year <= 1999) shape |= kShapeIn1900s;
  }
  if ((mask & kShapeNoDate) && std::fabs(days) <= 2.220446e-16) shape |= kShapeNoDate;
  if ((mask & kShapeNoTime) && serial == days) shape |= kShapeNoTime;
  return shape;
}

bool CompilePictureSection(std::string_view section, double serial, CompiledPicture* out) {
  *out = CompiledPicture{};
  return SectionCompiler(serial, out).Compile(section);
}
