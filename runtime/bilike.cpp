#include "runtime/bilike.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/zustrutil.h"
#include "platform/codepage.h"
#include "runtime/bicase.h"

// The two pattern matchers of Like. Both read the pattern element by
// element against a sequence of characters; they differ in what a
// character is and in how list characters compare.

namespace {

using Units = std::vector<char32_t>;

// A byte that begins no character of the page stands for itself in the
// character sequence, as a lone surrogate no decoded character can be.
constexpr char32_t kRawByteBase = 0xDC00;

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

using ByteTable = std::array<char32_t, 256>;

// The page's lower case of every byte, made once per code page (per
// thread, as the page is read).
const ByteTable& LowerCaseBytes() {
  thread_local std::string charset;
  thread_local ByteTable lower{};
  const char* current = CodePageCharsetName();
  if (charset.empty() || charset != current) {
    for (int byte = 0; byte < 256; ++byte) {
      char c = static_cast<char>(byte);
      std::string lowered = MapTextCase(std::string_view(&c, 1), TextCase::Lower);
      lower[byte] = lowered.size() == 1 ? static_cast<unsigned char>(lowered[0]) : byte;
    }
    charset = current;
  }
  return lower;
}

// Bytes: folding through the page's lower case of each byte; ranges and
// list characters compare as signed bytes.
class BytePolicy {
public:
  explicit BytePolicy(bool foldCase) : lower_(foldCase ? &LowerCaseBytes() : nullptr) {}
  static constexpr bool kBangAloneNegates = false;
  char32_t Fold(char32_t c) const { return lower_ ? (*lower_)[c & 0xFF] : c; }
  int Compare(char32_t a, char32_t b) const {
    return static_cast<int8_t>(Fold(a)) - static_cast<int8_t>(Fold(b));
  }

private:
  const ByteTable* lower_;
};

// Characters: folding through the page's lower case; ranges and list
// characters compare by their encodings in the page, by collation when
// folding, else byte by byte.
class CharacterPolicy {
public:
  explicit CharacterPolicy(bool foldCase) : foldCase_(foldCase) {}
  static constexpr bool kBangAloneNegates = true;
  char32_t Fold(char32_t c) const {
    bool raw = c >= kRawByteBase && c <= kRawByteBase + 0xFF;
    return foldCase_ && !raw ? CodePageToLower(c) : c;
  }
  int Compare(char32_t a, char32_t b) const {
    std::string x = Encode(Fold(a));
    std::string y = Encode(Fold(b));
    return foldCase_ ? ZuStrCollate(x.c_str(), y.c_str()) : std::strcmp(x.c_str(), y.c_str());
  }

private:
  static std::string Encode(char32_t c) {
    if (c >= kRawByteBase && c <= kRawByteBase + 0xFF) return std::string(1, static_cast<char>(c));
    std::u16string wide;
    if (c < 0x10000) {
      wide += static_cast<char16_t>(c);
    } else {
      wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    return CodePageFromUtf16(wide);
  }
  bool foldCase_;
};

Units BytesOf(std::string_view text) {
  Units units;
  units.reserve(text.size());
  for (char c : text) units.push_back(static_cast<unsigned char>(c));
  return units;
}

Units CharactersOf(std::string_view text) {
  Units units;
  units.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    char32_t unicode = 0;
    int length = CodePageDecodeUnicode(text.data() + at, text.size() - at, &unicode);
    if (length > 0) {
      units.push_back(unicode);
      at += static_cast<size_t>(length);
    } else {
      units.push_back(length == 0 ? 0 : kRawByteBase + static_cast<unsigned char>(text[at]));
      ++at;
    }
  }
  return units;
}

template <class Policy>
class Matcher {
public:
  Matcher(const Units& text, const Units& pattern, const Policy& policy)
      : text_(text), pattern_(pattern), policy_(policy) {}

  // Elements between stars have fixed widths, so on a mismatch only the
  // last star needs to take one more character: time text x pattern.
  LikeMatch Run() {
    size_t t = 0, p = 0;
    size_t starPattern = kNone, starText = 0;
    while (t < text_.size()) {
      if (p < pattern_.size() && pattern_[p] == '*') {
        while (p < pattern_.size() && pattern_[p] == '*') ++p;
        starPattern = p;
        starText = t;
        continue;
      }
      Step step = MatchElement(t, p);
      if (step.outcome == LikeMatch::InvalidPattern) return step.outcome;
      if (step.outcome == LikeMatch::Match) {
        t += step.consumed;
        p = step.next;
        continue;
      }
      if (starPattern == kNone) return LikeMatch::NoMatch;
      p = starPattern;
      t = ++starText;
    }
    // The text is used up: what is left must match nothing.
    while (p < pattern_.size()) {
      if (pattern_[p] == '*') {
        ++p;
        continue;
      }
      if (pattern_[p] != '[') return LikeMatch::NoMatch;
      List list = ReadList(p);
      if (list.invalid) return LikeMatch::InvalidPattern;
      if (!list.empty) return LikeMatch::NoMatch;
      p = list.end;
    }
    return LikeMatch::Match;
  }

private:
  static constexpr size_t kNone = SIZE_MAX;

  struct Step {
    LikeMatch outcome;
    size_t consumed = 0;
    size_t next = 0;
  };

  struct List {
    bool invalid = false;
    bool empty = false;  // "[]": matches no character
    bool negated = false;
    size_t first = 0;    // the first member
    size_t close = 0;    // the "]"
    size_t end = 0;      // after it
  };

  // Reads the list at the "[" at p, checking it whole.
  List ReadList(size_t p) const {
    List list;
    size_t at = p + 1;
    const size_t size = pattern_.size();
    if (at < size && pattern_[at] == ']') {
      list.empty = true;
      list.end = at + 1;
      return list;
    }
    if (at < size && pattern_[at] == '!') {
      bool alone = at + 1 < size && pattern_[at + 1] == ']';
      if (!alone || Policy::kBangAloneNegates) {
        list.negated = true;
        ++at;
      }
    }
    list.first = at;
    while (at < size && pattern_[at] != ']') {
      if (IsRange(at)) {
        if (at + 2 >= size || pattern_[at + 2] == 0 ||
            policy_.Compare(pattern_[at + 2], pattern_[at]) < 0) {
          list.invalid = true;
          return list;
        }
        at += 3;
      } else {
        ++at;
      }
    }
    if (at >= size) {
      list.invalid = true;
      return list;
    }
    list.close = at;
    list.end = at + 1;
    return list;
  }

  // x-y, unless the "-" is the list's last character.
  bool IsRange(size_t at) const {
    return at + 1 < pattern_.size() && pattern_[at + 1] == '-' &&
           !(at + 2 < pattern_.size() && pattern_[at + 2] == ']');
  }

  bool InList(const List& list, char32_t c) const {
    for (size_t at = list.first; at < list.close;) {
      if (IsRange(at)) {
        if (policy_.Compare(pattern_[at], c) <= 0 && policy_.Compare(c, pattern_[at + 2]) <= 0)
          return true;
        at += 3;
      } else {
        if (policy_.Compare(pattern_[at], c) == 0) return true;
        ++at;
      }
    }
    return false;
  }

  Step MatchElement(size_t t, size_t p) const {
    if (p >= pattern_.size()) return {LikeMatch::NoMatch};
    char32_t element = pattern_[p];
    char32_t c = text_[t];
    if (element == '[') {
      List list = ReadList(p);
      if (list.invalid) return {LikeMatch::InvalidPattern};
      if (list.empty) return {LikeMatch::Match, 0, list.end};
      if (InList(list, c) == list.negated) return {LikeMatch::NoMatch};
      return {LikeMatch::Match, 1, list.end};
    }
    bool matches = element == '?' || (element == '#' ? IsDigit(c)
                                                      : policy_.Fold(element) == policy_.Fold(c));
    return matches ? Step{LikeMatch::Match, 1, p + 1} : Step{LikeMatch::NoMatch};
  }

  const Units& text_;
  const Units& pattern_;
  const Policy& policy_;
};

}  // namespace

LikeMatch MatchPattern(std::string_view text, std::string_view pattern, bool foldCase) {
  BytePolicy policy(foldCase);
  Units t = BytesOf(text), p = BytesOf(pattern);
  return Matcher<BytePolicy>(t, p, policy).Run();
}

LikeMatch MatchPatternWide(std::string_view text, std::string_view pattern, bool foldCase) {
  CharacterPolicy policy(foldCase);
  Units t = CharactersOf(text), p = CharactersOf(pattern);
  return Matcher<CharacterPolicy>(t, p, policy).Run();
}
