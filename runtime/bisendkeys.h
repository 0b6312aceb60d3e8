#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// The key strings of SendKeys: "+", "^" and "%" hold Shift, Ctrl and Alt
// for the next key, or with "(" for every key up to the matching ")"; "~"
// is Enter; "{NAME}" or "{c}" is a named key or a single character,
// "{NAME n}" that key n times; any other character is the key that types
// it on a US keyboard, with Shift where that character needs it.

enum KeyModifier : uint8_t { kKeyShift = 1, kKeyControl = 2, kKeyAlt = 4 };

// One key pressed repeat times with the modifiers (KeyModifier bits) held.
struct KeyStroke {
  uint8_t virtualKey;
  uint8_t modifiers;
  uint32_t repeat;

  bool operator==(const KeyStroke&) const = default;
};

// The strokes of a key string, in order; false (with *strokes undefined)
// for an empty or malformed string: a ")" that closes nothing, a "(" left
// open, a brace form that is not "{", a key, an optional blank and count,
// and "}", or a character that no key types.
bool ParseSendKeys(std::string_view keys, std::vector<KeyStroke>* strokes);
