#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "values/biformat_picture.h"

// The number Format works on: Integer and Single values as a Single,
// Long, Double and Date values as a Double, Currency exactly, and Empty
// and Null as a value without a number.
struct FormatValue {
  enum Class : uint8_t { Single = 7, Double = 8, Currency = 9, NoNumber = 21 };
  Class kind;
  double number = 0;      // Single (held as a float) and Double
  int64_t currency = 0;   // Currency, in ten-thousandths
};

FormatValue FormatSingle(float value);
FormatValue FormatDouble(double value);
FormatValue FormatCurrency(int64_t value);
FormatValue FormatNoNumber();

// The value as a serial date (Currency converted, no number 0).
double FormatValueSerial(const FormatValue& value);

// Prints the value through a compiled section; section is the number of
// the section chosen (1 positive, 2 negative, 3 zero, 4 Null): in the
// negative section the minus sign is left out. Numbers are scaled ("%"
// and scaling commas), put in scientific form for an exponent, rounded
// half away from zero at the last fraction placeholder, and printed with
// the locale decimal and thousands separators. Currency overflow in the
// scaling raises 6.
std::string RenderPicture(const CompiledPicture& picture, FormatValue value, int section);
