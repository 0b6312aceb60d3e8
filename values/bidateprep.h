#pragma once
#include <string>
#include <string_view>

// The rewriting of date text in a double-byte code page before it is read:
// blanks are dropped; numbers followed by the localized year, month, day,
// hour, minute or second words, and era names followed by a year, become
// plain numbers, month names and time separators. The text comes back
// unchanged in other code pages, and when it holds a double-byte character
// that is none of these words, the result would pass 159 bytes, or the date
// read does not lie in its era.
std::string PrepareDateText(std::string_view text);
