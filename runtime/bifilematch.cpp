#include "runtime/bifilematch.h"

#include "platform/codepage.h"

namespace {

size_t CharLength(std::string_view text) {
  int length = CodePageCharLen(text.data(), text.size());
  return length > 0 ? static_cast<size_t>(length) : 1;
}

// Greedy matching with one backtrack point: on a mismatch the last '*'
// takes one more character of the name. Work is bounded by the product of
// the two lengths, however many stars the pattern holds.
bool Matches(std::string_view pattern, std::string_view name) {
  size_t p = 0;
  size_t n = 0;
  size_t starPattern = std::string_view::npos;
  size_t starName = 0;
  while (n < name.size()) {
    const size_t nameLength = CharLength(name.substr(n));
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = ++p;
      starName = n;
      continue;
    }
    if (p < pattern.size()) {
      if (pattern[p] == '?') {
        ++p;
        n += nameLength;
        continue;
      }
      const size_t patternLength = CharLength(pattern.substr(p));
      if (pattern.substr(p, patternLength) == name.substr(n, nameLength)) {
        p += patternLength;
        n += nameLength;
        continue;
      }
    }
    if (starPattern == std::string_view::npos) return false;
    p = starPattern;
    starName += CharLength(name.substr(starName));
    n = starName;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool FileNameMatches(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  if (pattern.size() > 1 && pattern.back() == '.') {
    if (name.find('.') != std::string_view::npos) return false;
    pattern.remove_suffix(1);
  }
  return Matches(pattern, name);
}
