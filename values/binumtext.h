#pragma once
#include <string_view>

// Numbers in text and the rounding of Doubles to whole numbers.

// The rounding of every Double-to-Integer or -Long conversion: halves go to
// the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2), and with an odd integer
// part any fraction above 0.49 rounds up (1.495 -> 2). Returns an integral
// Double with the sign of x.
double RoundToEven(double x);

// The IsNumeric test of a String: a decimal number (digits, fraction,
// exponent, an optional "%") or "&H"/"&O" digits, with blanks around it, a
// leading comma run and a tail after a comma allowed; "." alone is numeric.
bool IsNumericText(std::string_view text);

// Val: the number at the front of the text, 0 when there is none. Blanks
// between digits are ignored; "&H" and "&O" read hexadecimal and octal.
// Raises run-time error 6 on overflow and 13 for a sign before "&", a "%" or
// "&" after a fraction, or a value outside the range of its type suffix.
double ValText(std::string_view text);
