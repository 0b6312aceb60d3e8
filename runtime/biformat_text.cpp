/*
 * Recognizes pictures for text and lays a text out through them. IsTextPicture scans only as far
 * as the first character that decides the matter. FormatTextByPicture picks the section, maps the
 * case, splits text and picture into whole characters of the code page, and lets Fill replace one
 * picture character at a time. A shared position in the text passes from one Fill call to the
 * next, so the calls must follow the filling direction.
 */
#include "runtime/biformat_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/codepage.h"
#include "runtime/bicase.h"

namespace {

size_t CharLength(std::string_view text, size_t at) {
  // The result is 0 only at or past the end. Inside the text it is at least 1, even for a byte the
  // code page rejects, so loops that advance by it come to an end.
  if (at >= text.size()) return 0;
  int length = CodePageCharLen(text.data() + at, text.size() - at);
  return length > 0 ? static_cast<size_t>(length) : 1;
}

std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (size_t at = 0; at < text.size();) {
    size_t length = CharLength(text, at);
    characters.push_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

bool IsIn(char c, const char* set) {
  // strchr also finds the terminating zero of the set, so a zero character has to be ruled out
  // first.
  return c != '\0' && std::strchr(set, c) != nullptr;
}

// What a picture character prints: "@" the next character or a blank, "&"
// the next character or nothing, "!", "<" and ">" nothing.
std::string_view Fill(std::string_view character, const std::vector<std::string_view>& text,
                      size_t* next, bool fromLeft) {
  char c = character[0];
  if (character.size() == 1 && IsIn(c, "!<>")) return {};
  if (character.size() != 1 || !IsIn(c, "@&")) return character;
  // From the left, *next is the index of the next unused character; from the right, it is the
  // count of characters not yet placed.
  size_t left = fromLeft ? text.size() - *next : *next;
  if (left == 0) return c == '@' ? " " : "";
  return fromLeft ? text[(*next)++] : text[--*next];
}

}  // namespace

bool IsTextPicture(std::string_view picture) {
  for (size_t at = 0; at < picture.size();) {
    char c = picture[at];
    if (c == '\\') {
      // A backslash at the very end adds 1 + 0, which just ends the scan.
      at += 1 + CharLength(picture, at + 1);
    } else if (c == '"') {
      size_t close = picture.find('"', at + 1);
      // A quote without a partner hides the rest of the picture.
      at = close == std::string_view::npos ? picture.size() : close + 1;
    } else if (IsIn(c, "!&<>@")) {
      return true;
    } else if (IsIn(c, "#%./0:cdhmnqstwy")) {
      return false;
    } else if (CodePageGetKind() == CodePageKind::DoubleByte &&
               (IsIn(c, "Eeg") || picture.substr(at, 3) == "aaa")) {
      return false;  // era and day-name tokens
    } else {
      at += CharLength(picture, at);
    }
  }
  // Only literal characters were found, so a picture that isn't empty is left to the number and
  // date formatter.
  return picture.empty();
}

std::string FormatTextByPicture(std::string_view text, std::string_view picture) {
  size_t semicolon = picture.find(';');
  if (semicolon != std::string_view::npos)
    picture = text.empty() ? picture.substr(semicolon + 1) : picture.substr(0, semicolon);
  bool lower = picture.find('<') != std::string_view::npos;
  bool upper = picture.find('>') != std::string_view::npos;
  std::string value(text);
  // With both "<" and ">" in the picture, the case stays as it is.
  if (lower != upper) value = MapTextCase(value, lower ? TextCase::Lower : TextCase::Upper);
  // A picture of blanks alone returns the text. An empty picture goes on and gives the same
  // result, since all characters are then left over.
  if (picture.find_first_not_of(' ') == std::string_view::npos && !picture.empty()) return value;

  std::vector<std::string_view> characters = Characters(value);
  std::vector<std::string_view> placeholders = Characters(picture);
  bool fromLeft = picture.find('!') != std::string_view::npos;
  std::string result;
  if (fromLeft) {
    size_t next = 0;
    for (std::string_view character : placeholders)
      result += Fill(character, characters, &next, true);
    for (; next < characters.size(); ++next) result += characters[next];
    return result;
  }
  // Filling runs backwards and the pieces are reversed at the end. For "abc" through "@-@", the
  // last "@" takes "c", the first takes "b", and the leftover "a" goes in front: "ab-c". With
  // "!@-@" the result is "a-bc".
  size_t next = characters.size();
  std::vector<std::string_view> pieces;
  for (auto character = placeholders.rbegin(); character != placeholders.rend(); ++character)
    pieces.push_back(Fill(*character, characters, &next, false));
  for (size_t i = 0; i < next; ++i) result += characters[i];
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) result += *piece;
  return result;
}
