/*
 * Maps key names and typed characters to virtual key codes and tells whether Shift is needed, as
 * on a US keyboard. NamedKeyAt looks for a table name at the front of a text, and KeyTyping finds
 * the key for one character by arithmetic for letters and digits and by tables for the rest. Both
 * report failure through a zero, in nameLength or virtualKey, which callers must test before using
 * the key.
 */
#include "runtime/bisendkeys_keys.h"

#include <array>
#include <cctype>

namespace {

struct NamedKey {
  // Must be stored in upper case, because the comparison raises only the searched text.
  std::string_view name;
  uint8_t virtualKey;
  bool shifted;
};

// Searched in this order: a longer name comes before a shorter one that
// begins it ("DELETE" before "DEL").
constexpr std::array<NamedKey, 50> kNamedKeys = {{
    {"BACKSPACE", 8, false}, {"BKSP", 8, false},    {"BS", 8, false},       {"BREAK", 19, false},
    {"CAPSLOCK", 20, false}, {"CLEAR", 12, false},  {"DELETE", 46, false},  {"DEL", 46, false},
    {"DOWN", 40, false},     {"END", 35, false},    {"ENTER", 13, false},   {"ESCAPE", 27, false},
    {"ESC", 27, false},      {"HELP", 47, false},   {"HOME", 36, false},    {"INSERT", 45, false},
    {"LEFT", 37, false},     {"NUMLOCK", 144, false}, {"PGDN", 34, false},  {"PGUP", 33, false},
    {"RIGHT", 39, false},    {"SCROLLLOCK", 145, false}, {"TAB", 9, false}, {"UP", 38, false},
    {"F1", 112, false},      {"F2", 113, false},    {"F3", 114, false},     {"F4", 115, false},
    {"F5", 116, false},      {"F6", 117, false},    {"F7", 118, false},     {"F8", 119, false},
    {"F9", 120, false},      {"F10", 121, false},   {"F11", 122, false},    {"F12", 123, false},
    {"F13", 124, false},     {"F14", 125, false},   {"F15", 126, false},    {"F16", 127, false},
    {"[", 219, false},       {"]", 221, false},     {"+", 187, true},       {"^", 54, true},
    {"%", 53, true},         {"~", 192, true},      {"{", 219, true},       {"}", 221, true},
    {"(", 57, true},         {")", 48, true},
}};

// Ignores the case of the text, so "enter" and "Enter" both match "ENTER". What follows the name
// is not looked at.
bool BeginsWith(std::string_view text, std::string_view name) {
  if (text.size() < name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != name[i]) return false;
  return true;
}

// The punctuation of a US keyboard: the character without Shift, the one
// with it, and their key.
struct PunctuationKey {
  char plain;
  char shifted;
  uint8_t virtualKey;
};

constexpr std::array<PunctuationKey, 11> kPunctuation = {{
    {'`', '~', 192}, {'-', '_', 189}, {'=', '+', 187}, {'[', '{', 219},
    {']', '}', 221}, {'\\', '|', 220}, {';', ':', 186}, {'\'', '"', 222},
    {',', '<', 188}, {'.', '>', 190}, {'/', '?', 191},
}};

// The characters that Shift makes of the digits 0 to 9.
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";

}  // namespace

KeyOfName NamedKeyAt(std::string_view text) {
  for (const NamedKey& key : kNamedKeys) {
    // Only the front has to match. For "HOMEX}" this finds HOME with length 4, and the caller then
    // meets "X" where it expects a blank or "}".
    if (!BeginsWith(text, key.name)) continue;
    const bool digitFollows = text.size() > key.name.size() &&
                              std::isdigit(static_cast<unsigned char>(text[key.name.size()]));
    // "F1" stands before "F10" to "F16" in the table and begins them all. Skipping it when a digit
    // follows lets "F12" reach its own entry; "F17" finds none.
    if (key.name == "F1" && digitFollows) continue;
    return {key.virtualKey, key.shifted, key.name.size()};
  }
  return {0, false, 0};
}

KeyOfCharacter KeyTyping(char c) {
  // A letter's key code is its upper-case character code, so "a" and "A" both give 65 and differ
  // only in Shift.
  if (c >= 'a' && c <= 'z') return {static_cast<uint8_t>(c - 'a' + 'A'), false};
  if (c >= 'A' && c <= 'Z') return {static_cast<uint8_t>(c), true};
  if (c >= '0' && c <= '9') return {static_cast<uint8_t>(c), false};
  if (c == ' ') return {32, false};
  if (c == '\t') return {9, false};
  if (c == '\r' || c == '\n') return {13, false};
  // The position in the string is the digit itself: "%" is at index 5, which gives key '5' (53)
  // with Shift.
  const size_t digit = kShiftedDigits.find(c);
  if (digit != std::string_view::npos) return {static_cast<uint8_t>('0' + digit), true};
  for (const PunctuationKey& key : kPunctuation) {
    if (c == key.plain) return {key.virtualKey, false};
    if (c == key.shifted) return {key.virtualKey, true};
  }
  // Key 0 means that no key types the character, and the parser rejects the string on it.
  return {0, false};
}
