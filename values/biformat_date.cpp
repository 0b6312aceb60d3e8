#include "values/biformat_date.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/zuerror.h"
#include "foundation/zustrutil.h"
#include "platform/codepage.h"
#include "values/bidate.h"
#include "values/biformat_general.h"
#include "values/bilocale.h"

namespace {

std::string Number(int value, int minimumDigits) {
  char digits[16];
  std::string text(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  if (static_cast<int>(text.size()) < minimumDigits)
    text.insert(0, minimumDigits - text.size(), '0');
  return text;
}

// "%d", except that 0 prints "00" (minutes, seconds and 24-hour hours).
std::string NumberZeroAsTwo(int value) {
  return Number(value, value == 0 ? 2 : 1);
}

// One piece of the rendered text; hours wait until the clock (12 or 24
// hours) of the whole picture is known.
struct PicturePiece {
  enum Kind { Text, Hour, DayHalf } kind;
  std::string text;  // Text: the output; DayHalf: the designator form
  int width = 0;     // Hour: 1 or 2 digits
};

class DatePictureRenderer {
public:
  explicit DatePictureRenderer(double serial) : serial_(serial), date_(SerialToDate(serial)) {}

  // Adds the pieces of a picture; false when it does not compile.
  bool Compile(std::string_view picture) {
    size_t at = 0;
    while (at < picture.size()) {
      char c = picture[at];
      if (c == '"') {
        size_t close = picture.find('"', at + 1);
        if (close == std::string_view::npos) return false;
        AddText(picture.substr(at + 1, close - at - 1));
        at = close + 1;
      } else if (c == '\\') {
        size_t length = CharLength(picture, at + 1);
        AddText(picture.substr(at + 1, length));
        at += 1 + length;
      } else if (c == '/') {
        AddText(IntlDateSeparator());
        ++at;
      } else if (c == ':') {
        AddText(IntlTimeSeparator());
        ++at;
      } else if (size_t form = DayHalfLength(picture.substr(at))) {
        pieces_.push_back({PicturePiece::DayHalf, std::string(picture.substr(at, form))});
        at += form;
      } else if (IsTokenLetter(c)) {
        size_t run = RunLength(picture, at);
        if (!CompileToken(std::tolower(static_cast<unsigned char>(c)), static_cast<int>(run),
                          picture.substr(at, run)))
          return false;
        at += run;
      } else {
        size_t length = CharLength(picture, at);
        AddText(picture.substr(at, length));
        at += length;
      }
    }
    return true;
  }

  std::string Render() const {
    bool twelveHour = false;
    for (const PicturePiece& piece : pieces_)
      twelveHour |= piece.kind == PicturePiece::DayHalf;
    int hour = SerialHour(serial_);
    std::string text;
    for (const PicturePiece& piece : pieces_) {
      if (piece.kind == PicturePiece::Text) {
        text += piece.text;
      } else if (piece.kind == PicturePiece::DayHalf) {
        text += Designator(piece.text, hour < 12);
      } else if (twelveHour) {
        int shown = hour > 12 ? hour - 12 : hour == 0 ? 12 : hour;
        text += Number(shown, piece.width);
      } else {
        text += piece.width == 2 ? Number(hour, 2) : NumberZeroAsTwo(hour);
      }
    }
    return text;
  }

private:
  static size_t CharLength(std::string_view text, size_t at) {
    if (at >= text.size()) return 0;
    int length = CodePageCharLen(text.data() + at, text.size() - at);
    return length > 0 ? static_cast<size_t>(length) : 1;
  }

  static bool IsTokenLetter(char c) {
    return c != '\0' && std::strchr("dDmMyYhHnsStT", c) != nullptr;
  }

  // A run of the same letter (either case), cut at the longest token.
  static size_t RunLength(std::string_view picture, size_t at) {
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(picture[at])));
    size_t longest = letter == 'd' ? 6 : letter == 'm' || letter == 'y' ? 4 : letter == 't' ? 5 : 2;
    size_t run = 1;
    while (run < longest && at + run < picture.size() &&
           std::tolower(static_cast<unsigned char>(picture[at + run])) == letter &&
           (letter != 'n' || picture[at + run] == 'n'))
      ++run;
    if (letter == 't') {  // "ttttt" only: count the whole run
      while (at + run < picture.size() &&
             std::tolower(static_cast<unsigned char>(picture[at + run])) == 't')
        ++run;
    }
    return run;
  }

  // The length of an AM/PM form at the start of the text, or 0.
  static size_t DayHalfLength(std::string_view text) {
    for (std::string_view form : {"am/pm", "ampm", "a/p"}) {
      if (text.size() < form.size()) continue;
      bool same = true;
      for (size_t i = 0; i < form.size(); ++i)
        same &= std::tolower(static_cast<unsigned char>(text[i])) == form[i];
      if (same) return form.size();
    }
    return 0;
  }

  // The designator text of a form by the case of its first letter; "AMPM"
  // prints the localized AM and PM words.
  static std::string Designator(const std::string& form, bool morning) {
    bool upper = std::isupper(static_cast<unsigned char>(form[0]));
    if (form.size() == 4) return LocalizedWord(morning ? kWordAM : kWordPM);
    if (form.size() == 3) return upper ? (morning ? "A" : "P") : (morning ? "a" : "p");
    return upper ? (morning ? "AM" : "PM") : (morning ? "am" : "pm");
  }

  void AddText(std::string_view text) {
    pieces_.push_back({PicturePiece::Text, std::string(text)});
  }

  bool CompileToken(int letter, int run, std::string_view token) {
    switch (letter) {
      case 'd':
        if (run == 5) return CompileShortDate();
        if (run <= 2)
          AddText(Number(date_.day, run));
        else
          AddText(token);
        return true;
      case 'm':
        if (run <= 2)
          AddText(Number(date_.month, run));
        else
          AddText(MonthName(run));
        return true;
      case 'y': {
        std::string year = Number(date_.year, 1);
        if (run == 4)
          AddText(year);
        else if (run == 2)
          AddText(year.substr(std::min<size_t>(2, year.size())));  // "%d", first two dropped
        else
          AddText(token);
        return true;
      }
      case 'h':
        pieces_.push_back({PicturePiece::Hour, {}, run});
        return true;
      case 'n':
        AddText(run == 2 ? Number(SerialMinute(serial_), 2)
                         : NumberZeroAsTwo(SerialMinute(serial_)));
        return true;
      case 's':
        AddText(run == 2 ? Number(SerialSecond(serial_), 2)
                         : NumberZeroAsTwo(SerialSecond(serial_)));
        return true;
      case 't':
        return run == 5 && Compile(IntlHourLeadingZero() == 1 ? "hh:nn:ss" : "h:nn:ss");
    }
    return false;
  }

  // The short date picture in place of "ddddd"; a "ddddd" inside it fails
  // the compile instead of expanding forever.
  bool CompileShortDate() {
    if (inShortDate_) return false;
    inShortDate_ = true;
    bool compiled = Compile(ShortDatePicture());
    inShortDate_ = false;
    return compiled;
  }

  // The short date picture, its two-letter year run widened to four
  // letters for a year outside 1900..1999.
  std::string ShortDatePicture() const {
    std::string picture = IntlShortDate();
    if (date_.year >= 1900 && date_.year <= 1999) return picture;
    const char* run = ZuStrPBrk(picture.c_str(), "yY");  // whole characters only
    if (!run) return picture;
    size_t year = static_cast<size_t>(run - picture.c_str());
    size_t end = std::min(picture.find_first_not_of("yY", year), picture.size());
    if (end - year == 2) picture.insert(year, "yy");
    return picture;
  }

  std::string MonthName(int run) const {
    std::string name = LocalizedWord(kWordJanuary - (date_.month - 1));
    return run == 3 ? name.substr(0, 3) : name;
  }

  double serial_;
  CalendarDate date_;
  std::vector<PicturePiece> pieces_;
  bool inShortDate_ = false;
};

}  // namespace

std::string FormatDateDefault(double serial, bool strForm) {
  std::string picture = DefaultDatePicture(serial);
  if (picture == LocalizedWord(kWordGeneralNumber)) return FormatGeneralDouble(serial, strForm);
  DatePictureRenderer renderer(serial);
  if (!renderer.Compile(picture)) {
    RaiseError(5);
    return {};
  }
  return renderer.Render();
}
