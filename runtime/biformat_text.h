#pragma once
#include <string>
#include <string_view>

// Format's pictures for text: "@" (a character or a blank), "&" (a
// character or nothing), "!" (fill from the left), "<" and ">" (lower and
// upper case). Whole characters of the engine's code page are counted.

// Whether the picture is a picture for text: empty, or its first
// significant character (quoted text and backslash escapes skipped) is
// "!", "&", "<", ">" or "@" rather than a number or date marker ("#", "%",
// ".", "/", "0", ":" and the lower-case token letters; in a double-byte code
// page also "E", "e", "g" and "aaa").
bool IsTextPicture(std::string_view picture);

// The text through the picture: the part before the first ";" for a
// non-empty text, the part after it for an empty one. Placeholders are
// filled from the right (from the left with "!"); characters left over go
// in front (behind with "!"); other picture characters print themselves.
std::string FormatTextByPicture(std::string_view text, std::string_view picture);
