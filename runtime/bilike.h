#pragma once
#include <string_view>

#include "platform/oleauto.h"

// The Like operator: a text matched against a pattern. "?" is any one
// character, "*" any run of characters, "#" a digit, "[list]" one
// character of the list ("[!list]" one not in it), with ranges x-y; "[]"
// matches no character. A list without its "]", a range without its end
// and a range whose end sorts before its start are invalid patterns.

enum class LikeMatch { Match, NoMatch, InvalidPattern };

// On bytes (a single-byte page): folding lowers bytes, ranges compare bytes
// as signed 8-bit values, "[!]" is the list of "!".
LikeMatch MatchPattern(std::string_view text, std::string_view pattern, bool foldCase);
// On the characters of the page's text (a multibyte page): folding lowers
// characters, list characters and ranges compare by their encodings in the
// page (by the locale's collation when folding), "[!]" is the negated empty
// list, which matches any one character.
LikeMatch MatchPatternWide(std::string_view text, std::string_view pattern, bool foldCase);

// Built-in #173: Null when either operand is Null, else an Integer Variant
// True (-1) or False (0); Option Compare Text of the running module folds
// case. An invalid pattern raises 93.
VARIANT* ZbiBuiltIn_Like(VARIANT* result, VARIANT text, VARIANT pattern);
