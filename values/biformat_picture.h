#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One section of a Format picture compiled for one value: digit
// placeholders, the decimal point, "%" and the exponent keep their roles,
// date and time tokens are already replaced by their text, and the hour
// waits until the section's clock (12 or 24 hours) is known.

struct PictureItem {
  enum Kind : uint8_t {
    Literal,       // text printed as it stands
    Digit,         // "#" (nothing when no digit is left) or "0" (a zero then)
    DecimalPoint,  // prints the locale decimal separator
    Percent,       // prints "%"
    Exponent,      // "E" or "e" with its sign "+" or "-"
    Hour,          // width 1 or 2
    DayHalf,       // an AM/PM form: "AM/PM", "am/pm", "A/P", "a/p" or "AMPM"
  };
  Kind kind;
  std::string text;  // Literal: the text; DayHalf: the form as written
  char symbol = 0;   // Digit: '#' or '0'; Exponent: 'E' or 'e'
  char sign = 0;     // Exponent: '+' or '-'
  int width = 0;     // Hour: 1 or 2 digits
};

struct CompiledPicture {
  std::vector<PictureItem> items;
  bool numeric = false;      // a digit placeholder or the decimal point
  bool pointSeen = false;
  bool grouping = false;     // thousands separators in the integer part
  bool dateTokens = false;   // a date or time token, "/" or ":" in date use
  bool dayHalf = false;      // an AM/PM form: the hour on the 12-hour clock
  bool exponent = false;
  int integerDigits = 0;     // placeholders before the point (or the exponent)
  int fractionDigits = 0;    // placeholders after the point, before the exponent
  int percents = 0;          // each scales by 100
  int scalingCommas = 0;     // each scales by 1/1000
};

// Compiles one section for the value whose serial date is given (the date
// and time tokens print its parts). False when the section does not
// compile: an open quote, an exponent without its sign, a misplaced comma
// or "%", a date or time token in a numeric section, a run of "t" other
// than "ttttt", a locale picture that expands into itself, a date or time
// token for a serial outside the years 100 to 9999.
bool CompilePictureSection(std::string_view section, double serial, CompiledPicture* out);

// The decimal digits of a whole number from 0 up, with zeros in front up
// to the minimum count.
std::string PaddedNumber(int value, int minimumDigits);
