#include "runtime/bifilematch.h"

#include "platform/codepage.h"

namespace {

size_t CharLength(std::string_view text) {
  int length = CodePageCharLen(text.data(), text.size());
  return length > 0 ? static_cast<size_t>(length) : 1;
}

bool Matches(std::string_view pattern, std::string_view name) {
  while (!pattern.empty()) {
    if (pattern[0] == '*') {
      pattern.remove_prefix(1);
      if (pattern.empty()) return true;
      for (std::string_view rest = name;; rest.remove_prefix(CharLength(rest))) {
        if (Matches(pattern, rest)) return true;
        if (rest.empty()) return false;
      }
    }
    if (name.empty()) return false;
    const size_t nameLength = CharLength(name);
    if (pattern[0] == '?') {
      pattern.remove_prefix(1);
    } else {
      const size_t patternLength = CharLength(pattern);
      if (pattern.substr(0, patternLength) != name.substr(0, nameLength)) return false;
      pattern.remove_prefix(patternLength);
    }
    name.remove_prefix(nameLength);
  }
  return name.empty();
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
