#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// The tokens of date and time text: numbers, month names (any prefix of
// three or more letters of a localized month name), the AM and PM words
// (their first one or two letters) and separators.

enum class DateTokenKind { End, MonthName, Number, AmWord, PmWord, Separator };

struct DateToken {
  DateTokenKind kind;
  int32_t value;  // month 1..12, the number, or the separator's character
};

constexpr size_t kMaxDateTokens = 256;

// Splits the text into tokens, the last one End. False when the text does
// not read: an unknown word at the start or after a separator, a number that
// overflows, a control character after a separator, or more than
// kMaxDateTokens tokens.
bool TokenizeDateText(std::string_view text, std::vector<DateToken>* tokens);
