/*
 * Parses a key string in one pass from left to right into a list of key strokes. Modifier
 * characters collect in pending_ for the next key, or move into held_ when a parenthesis opens a
 * group, and Press combines both into each stroke. Braces are handled by ParseBrace, which looks
 * up names and single characters in the key tables. Any failure ends the parse at once and leaves
 * the strokes found so far in the list.
 */
#include "runtime/bisendkeys.h"

#include <cctype>
#include <limits>

#include "runtime/bisendkeys_keys.h"

namespace {

constexpr uint8_t kEnterKey = 13;

uint8_t ModifierOf(char c) {
  switch (c) {
    case '+': return kKeyShift;
    case '^': return kKeyControl;
    case '%': return kKeyAlt;
    default: return 0;
  }
}

class KeyStringParser {
public:
  KeyStringParser(std::string_view keys, std::vector<KeyStroke>* strokes)
      : keys_(keys), strokes_(strokes) {}

  bool Parse() {
    strokes_->clear();
    if (keys_.empty()) return false;
    while (at_ < keys_.size()) {
      const char c = keys_[at_++];
      if (const uint8_t modifier = ModifierOf(c)) {
        // Modifiers in a row add up: "+^a" presses A with 1 | 2 = 3, Shift and Ctrl.
        pending_ |= modifier;
        // A "(" opens a group only directly after a modifier. Anywhere else it is typed as an
        // ordinary character.
        if (at_ < keys_.size() && keys_[at_] == '(') {
          ++at_;
          // Saving the outer state lets groups nest. In "+(a^(b)c)", a is pressed with 1, b with
          // 3, and c with 1 again.
          groups_.push_back(held_);
          held_ |= pending_;
          pending_ = 0;
        }
      } else if (c == ')') {
        if (groups_.empty()) return false;
        held_ = groups_.back();
        groups_.pop_back();
      } else if (c == '~') {
        Press(kEnterKey, false, 1);
      } else if (c == '{') {
        if (!ParseBrace()) return false;
      } else {
        const KeyOfCharacter key = KeyTyping(c);
        if (key.virtualKey == 0) return false;
        Press(key.virtualKey, key.shifted, 1);
      }
    }
    // A group still open at the end makes the whole string malformed.
    return groups_.empty();
  }

private:
  // After "{": a named key or one character, an optional blank and
  // count, and "}".
  bool ParseBrace() {
    // Names are tried first, and the table includes "{" and "}", so "{{}" and "{}}" type the
    // braces themselves.
    const KeyOfName named = NamedKeyAt(keys_.substr(at_));
    KeyOfCharacter key{named.virtualKey, named.shifted};
    if (named.nameLength) {
      at_ += named.nameLength;
    } else {
      if (at_ >= keys_.size()) return false;
      key = KeyTyping(keys_[at_++]);
      if (key.virtualKey == 0) return false;
    }
    uint32_t repeat = 1;
    // Without a blank the key is pressed once, and anything but "}" after it is an error.
    if (at_ < keys_.size() && keys_[at_] == ' ' && !ParseCount(&repeat)) return false;
    if (at_ >= keys_.size() || keys_[at_] != '}') return false;
    ++at_;
    Press(key.virtualKey, key.shifted, repeat);
    return true;
  }

  // After the blank, decimal digits up to the largest 32-bit count.
  bool ParseCount(uint32_t* repeat) {
    ++at_;
    const size_t first = at_;
    uint64_t count = 0;
    while (at_ < keys_.size() && std::isdigit(static_cast<unsigned char>(keys_[at_]))) {
      count = count * 10 + static_cast<uint64_t>(keys_[at_++] - '0');
      // Checking after each digit keeps the 64-bit sum far from overflow: 4294967295 passes,
      // 4294967296 fails.
      if (count > std::numeric_limits<uint32_t>::max()) return false;
    }
    *repeat = static_cast<uint32_t>(count);
    // A blank with no digit after it is refused, while an explicit 0 is accepted and gives a
    // stroke with repeat 0.
    return at_ > first;
  }

  void Press(uint8_t virtualKey, bool shifted, uint32_t repeat) {
    const uint8_t modifiers = held_ | pending_ | (shifted ? kKeyShift : 0);
    strokes_->push_back({virtualKey, modifiers, repeat});
    // Pending modifiers apply to a single stroke, including all its repeats; held ones stay until
    // their group closes.
    pending_ = 0;
  }

  std::string_view keys_;
  std::vector<KeyStroke>* strokes_;
  size_t at_ = 0;
  uint8_t pending_ = 0;  // for the next key only
  uint8_t held_ = 0;     // for every key of the open groups
  std::vector<uint8_t> groups_;  // what was held before each open group
};

}  // namespace

bool ParseSendKeys(std::string_view keys, std::vector<KeyStroke>* strokes) {
  return KeyStringParser(keys, strokes).Parse();
}
