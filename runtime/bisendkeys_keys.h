#pragma once
#include <cstdint>
#include <string_view>

// The keys behind the characters of a key string: the named keys of the
// brace form and the key that types each character (a US keyboard's
// layout), with whether Shift is part of it.

struct KeyOfName {
  uint8_t virtualKey;
  bool shifted;
  size_t nameLength;  // bytes of the key string the name took; 0: no name
};

// The first named key whose name (case ignored) begins the text; "F1" does
// not match when a digit follows it.
KeyOfName NamedKeyAt(std::string_view text);

struct KeyOfCharacter {
  uint8_t virtualKey;  // 0: no key types the character
  bool shifted;
};

KeyOfCharacter KeyTyping(char c);
