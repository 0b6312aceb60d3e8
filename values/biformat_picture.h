#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One section of a Format picture compiled: digit placeholders, the
// decimal point, "%" and the exponent keep their roles, date and time
// tokens become the parts of the value's date they print, and the hour
// waits until the section's clock (12 or 24 hours) is known. Locale
// pictures ("ddddd", "c") are compiled in place; where their form depends
// on the value, the compiled section holds for values of the same shape.

struct PictureItem {
  enum Kind : uint8_t {
    Literal,       // text printed as it stands
    Digit,         // "#" (nothing when no digit is left) or "0" (a zero then)
    DecimalPoint,  // prints the locale decimal separator
    Percent,       // prints "%"
    Exponent,      // "E" or "e" with its sign "+" or "-"
    Hour,          // width 1 or 2
    DatePart,      // a date or time token other than the hour: its letter and run
    DayHalf,       // an AM/PM form: "AM/PM", "am/pm", "A/P", "a/p" or "AMPM"
  };
  Kind kind;
  std::string text;  // Literal: the text; DayHalf: the form as written
  char symbol = 0;   // Digit: '#' or '0'; Exponent: 'E' or 'e'; DatePart: the token letter
  char sign = 0;     // Exponent: '+' or '-'
  int width = 0;     // Hour: 1 or 2 digits; DatePart: the length of the run
};

// What the form of "ddddd" and "c" depends on: a year in the 1900s (the
// short date picture keeps a two-letter year), no whole days (the time
// alone) and no time of day (the date alone).
enum SerialShape : uint8_t {
  kShapeIn1900s = 1,
  kShapeNoDate = 2,
  kShapeNoTime = 4,
};
// The shape bits of the serial among those of the mask.
uint8_t SerialShapeOf(double serial, uint8_t mask);

struct CompiledPicture {
  std::vector<PictureItem> items;
  bool numeric = false;      // a digit placeholder or the decimal point
  bool pointSeen = false;
  bool grouping = false;     // thousands separators in the integer part
  bool dateTokens = false;   // a date or time token, "/" or ":" in date use
  bool dateRange = false;    // a token that needs a serial in the years 100 to 9999
  uint8_t shapeMask = 0;     // the shape bits the compiled form depends on
  uint8_t shape = 0;         // and their values
  bool dayHalf = false;      // an AM/PM form: the hour on the 12-hour clock
  bool exponent = false;
  int integerDigits = 0;     // placeholders before the point (or the exponent)
  int fractionDigits = 0;    // placeholders after the point, before the exponent
  int percents = 0;          // each scales by 100
  int scalingCommas = 0;     // each scales by 1/1000
};

// Compiles one section for values of the shape of the serial given. False
// when the section does not compile: an open quote, an exponent without its
// sign, a misplaced comma or "%", a date or time token in a numeric
// section, a run of "t" other than "ttttt", a locale picture that expands
// into itself. (A date or time token for a serial outside the years 100 to
// 9999 is the caller's to refuse: see dateRange.)
bool CompilePictureSection(std::string_view section, double serial, CompiledPicture* out);

// The decimal digits of a whole number from 0 up, with zeros in front up
// to the minimum count.
std::string PaddedNumber(int value, int minimumDigits);
