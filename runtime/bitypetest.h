#pragma once
#include <cstdint>

#include "platform/oleauto.h"

// The type tests IsNumeric, IsDate, IsEmpty, IsNull and IsError: True (-1)
// or False (0). Each takes its Variant as its own and clears it.

// Empty and the numbers and Dates (types 2 to 7) are numeric, Null and
// Error values are not, a String is when its text is numeric text
// (IsNumericText), and any other type is. The compiler also asks it of
// String constants.
int16_t ZbiBuiltIn_IsNumeric(VARIANT value);
// A Date, or a String that reads as a date and/or time.
int16_t ZbiBuiltIn_IsDate(VARIANT value);
int16_t ZbiBuiltIn_IsEmpty(VARIANT value);
int16_t ZbiBuiltIn_IsNull(VARIANT value);
int16_t ZbiBuiltIn_IsError(VARIANT value);
