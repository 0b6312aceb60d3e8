/*
 * Rewrites date text of a double-byte code page into plain numbers, month names and separators
 * that the tokenizer can read. One pass builds the result and notes the era, year, month and day
 * it meets, which are checked against the era at the end. When the pass gives up or the check
 * fails, the partial result is dropped and the caller gets the original text.
 */
#include "values/bidateprep.h"

#include <cstdint>

#include "platform/codepage.h"
#include "values/bidate.h"
#include "values/bidateera.h"
#include "values/bilocale.h"
#include "values/biwideblank.h"

namespace {

constexpr size_t kPreparedBytes = 160;  // the rewritten text and its NUL

class DatePreparer {
public:
  explicit DatePreparer(std::string_view text) : text_(text) {}

  // False when the text must stay as it is.
  bool Run() {
    while (pos_ < text_.size()) {
      if (SkipBlank()) continue;
      if (IsDigit(text_[pos_])) {
        ReadNumberAndWord();
      } else if (!ReadEra()) {
        int length = CodePageCharLen(text_.data() + pos_, text_.size() - pos_);
        if (length != 1) return false;  // a double-byte character of no word
        result_ += text_[pos_++];
      }
      if (result_.size() >= kPreparedBytes) return false;
    }
    return DateLiesInEra();
  }

  const std::string& Result() const { return result_; }

private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  bool SkipBlank() {
    size_t blank =
        text_[pos_] == ' ' ? 1 : WideBlankLength(text_.data() + pos_, text_.size() - pos_);
    pos_ += blank;
    return blank > 0;
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && SkipBlank()) {
    }
  }

  // Consumes the localized word when the text continues with it.
  bool TakeWord(int32_t number) {
    std::string word = LocalizedWord(number);
    // An empty word would match everywhere without moving pos_, so it counts as no match.
    if (word.empty() || text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // A run of digits, saturating far above any date part.
  int ReadDigits() {
    int value = 0;
    for (; pos_ < text_.size() && IsDigit(text_[pos_]); ++pos_) {
      if (value < 100000) value = value * 10 + (text_[pos_] - '0');
    }
    return value;
  }

  // The blanks around the number keep neighbours apart, although the blanks of the text itself
  // were dropped.
  void Append(int value, const char* after) { result_ += ' ' + std::to_string(value) + after; }

  void ReadNumberAndWord() {
    int value = ReadDigits();
    SkipBlanks();
    if (TakeWord(kWordYear)) {
      year_ = value;
      Append(value, " ");
    } else if (TakeWord(kWordMonth)) {
      month_ = value;
      // Word numbers run downward from January, so month 3 is kWordJanuary - 2. A name, unlike a
      // number, cannot later be taken for the day.
      if (value >= 1 && value <= 12)
        result_ += ' ' + LocalizedWord(kWordJanuary - (value - 1)) + ' ';
      else
        Append(value, " ");
    } else if (TakeWord(kWordDay)) {
      day_ = value;
      Append(value, " ");
    } else if (TakeWord(kWordHour) || TakeWord(kWordMinute)) {
      Append(value, ": ");
    } else {
      TakeWord(kWordSecond);
      Append(value, " ");
    }
  }

  // An era name, short name or letter followed by a number (and optionally
  // the year word) becomes the Gregorian year.
  bool ReadEra() {
    for (int32_t series : {kWordEraName, kWordEraShortName, kWordEraLetter}) {
      for (int era = 0; era < kEraCount; ++era) {
        size_t start = pos_;
        if (!TakeWord(series - era)) continue;
        SkipBlanks();
        if (pos_ < text_.size() && IsDigit(text_[pos_])) {
          // Year 7 of the last era is 7 + 1988 = 1995.
          year_ = ReadDigits() + kJapaneseEras[era].baseYear;
          era_ = era;
          SkipBlanks();
          TakeWord(kWordYear);
          Append(year_, " ");
          return true;
        }
        // Without a number the word is no era, so pos_ goes back and the remaining words are tried
        // from the same place.
        pos_ = start;
      }
    }
    return false;
  }

  bool DateLiesInEra() const {
    if (era_ < 0 || year_ < 0 || month_ < 1 || month_ > 12) return true;
    // A missing day counts as the 1st: year 1 of the last era with month 1 gives 1 January 1989,
    // serial 32509, which lies before 32516, so the text stays as it was.
    int32_t serial = DateToSerial(day_ > 0 ? day_ : 1, month_, year_);
    return serial >= kJapaneseEras[era_].firstDay && serial <= kJapaneseEras[era_].lastDay;
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::string result_;
  int era_ = -1, year_ = -1, month_ = -1, day_ = -1;
};

}  // namespace

std::string PrepareDateText(std::string_view text) {
  if (CodePageGetKind() != CodePageKind::DoubleByte) return std::string(text);
  DatePreparer preparer(text);
  return preparer.Run() ? preparer.Result() : std::string(text);
}
