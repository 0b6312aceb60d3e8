#include "values/bidatetoken.h"

#include <cctype>
#include <string>

#include "foundation/zustrutil.h"
#include "platform/codepage.h"
#include "values/bilocale.h"
#include "values/biwideblank.h"

namespace {

class DateTokenizer {
public:
  DateTokenizer(std::string_view text, std::vector<DateToken>* tokens)
      : text_(text), tokens_(*tokens) {}

  bool Run() {
    tokens_.clear();
    SkipWhite();
    while (pos_ < text_.size()) {
      bool ok = IsDigit(text_[pos_]) ? ReadNumber() : AtLetter() ? ReadWord() : ReadSeparator();
      if (!ok || tokens_.size() > kMaxDateTokens) return false;
    }
    tokens_.push_back({DateTokenKind::End, 0});
    return true;
  }

private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  size_t CharLen() const {
    int length = CodePageCharLen(text_.data() + pos_, text_.size() - pos_);
    return length > 0 ? static_cast<size_t>(length) : 1;
  }

  size_t WhiteLen() const {
    char c = text_[pos_];
    if (c == ' ' || c == '\t') return 1;
    return static_cast<size_t>(WideBlankLength(text_.data() + pos_, text_.size() - pos_));
  }

  void SkipWhite() {
    for (size_t white; pos_ < text_.size() && (white = WhiteLen()) > 0;)
      pos_ += white;
  }

  // ASCII letters, and every character beyond ASCII but the double-byte
  // blank (so words of any script read as words).
  bool AtLetter() const {
    unsigned char c = static_cast<unsigned char>(text_[pos_]);
    return std::isalpha(c) || (c >= 0x80 && WhiteLen() == 0);
  }

  bool ReadNumber() {
    int64_t value = 0;
    for (; pos_ < text_.size() && IsDigit(text_[pos_]); ++pos_) {
      value = value * 10 + (text_[pos_] - '0');
      if (value > INT32_MAX) return false;
    }
    tokens_.push_back({DateTokenKind::Number, static_cast<int32_t>(value)});
    return true;
  }

  bool ReadWord() {
    size_t start = pos_;
    int characters = 0;
    for (; pos_ < text_.size() && AtLetter(); pos_ += CharLen())
      ++characters;
    std::string word(text_.substr(start, pos_ - start));
    if (characters <= 2) {
      if (ZuStrNIEqual(LocalizedWord(kWordAM).c_str(), word.c_str(), characters))
        return PushDayHalf(DateTokenKind::AmWord);
      if (ZuStrNIEqual(LocalizedWord(kWordPM).c_str(), word.c_str(), characters))
        return PushDayHalf(DateTokenKind::PmWord);
    } else {
      for (int month = 1; month <= 12; ++month) {
        if (ZuStrNIEqual(LocalizedWord(kWordJanuary - (month - 1)).c_str(), word.c_str(),
                         characters)) {
          tokens_.push_back({DateTokenKind::MonthName, month});
          return true;
        }
      }
    }
    // Any other word: a separator after a number or a name, else no date.
    if (tokens_.empty() || tokens_.back().kind == DateTokenKind::Separator) return false;
    tokens_.push_back({DateTokenKind::Separator, ' '});
    return ContinueSeparator();
  }

  // An AM or PM word takes the place of a separator directly before it.
  bool PushDayHalf(DateTokenKind kind) {
    if (!tokens_.empty() && tokens_.back().kind == DateTokenKind::Separator) tokens_.pop_back();
    tokens_.push_back({kind, 0});
    return true;
  }

  bool ReadSeparator() {
    tokens_.push_back({DateTokenKind::Separator, static_cast<unsigned char>(text_[pos_])});
    ++pos_;
    return ContinueSeparator();
  }

  // After a separator, white space is ignored and a punctuation character
  // replaces the separator's character; digits and words end it; anything
  // else fails the text.
  bool ContinueSeparator() {
    while (pos_ < text_.size()) {
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (size_t white = WhiteLen()) {
        pos_ += white;
      } else if (c < 0x80 && std::ispunct(c)) {
        tokens_.back().value = c;
        ++pos_;
      } else {
        return IsDigit(c) || AtLetter();
      }
    }
    return true;
  }

  std::string_view text_;
  std::vector<DateToken>& tokens_;
  size_t pos_ = 0;
};

}  // namespace

bool TokenizeDateText(std::string_view text, std::vector<DateToken>* tokens) {
  return DateTokenizer(text, tokens).Run();
}
