#pragma once
#include <cstdint>
#include <string>

#include "platform/oleauto.h"

// Helpers shared by the Variant conversions and operators.

// The BSTR's text in the engine's code page.
std::string NarrowTextOf(BSTR text);

// Replaces a String Variant by its number (Integer, Long or Double as the
// value fits) and returns 0; or, with the Variant unchanged, returns 13
// when the text is no number and 6 when its number is beyond the Double
// range.
int32_t ConvertNumericText(VARIANT* variant);

// Moves the source's 16 bytes into the destination (cleared first, unless
// it is the source) and leaves the source Empty.
void MoveVariant(VARIANT* destination, VARIANT* source);

// Clears the source and the destination, then raises the error; the
// destination is Empty should the raise return.
void FailConversion(VARIANT* destination, VARIANT* source, int32_t number);
