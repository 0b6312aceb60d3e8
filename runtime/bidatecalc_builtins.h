#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"
#include "platform/oleauto.h"

// DateValue and TimeValue, which read a date or a time out of text, and
// DateAdd, DateDiff and DatePart, which count with the interval words
// "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n" and "s" (exactly; any
// other word raises 5). Each writes its result into the buffer given first
// and returns it; String and Variant arguments are the routine's own.
// Dates given as other values convert as Day converts them; Null gives
// Null.

// The date of the text (a time in it is cut off); text that is no date
// raises 5.
VARIANT* ZbiBuiltIn_DateValue(VARIANT* result, BiString text);
// The time of day of the text (00:00:00 after a date alone); text that is
// no time raises 5.
VARIANT* ZbiBuiltIn_TimeValue(VARIANT* result, BiString text);
// A Date; a result outside the years 100 to 9999 raises 5.
VARIANT* ZbiBuiltIn_DateAdd(VARIANT* result, BiString interval, int32_t number, VARIANT date);
// date2 minus date1: an Integer for "yyyy", else a Long; hours, minutes or
// seconds beyond the Long range raise 6.
VARIANT* ZbiBuiltIn_DateDiff(VARIANT* result, BiString interval, VARIANT date1, VARIANT date2);
// An Integer.
VARIANT* ZbiBuiltIn_DatePart(VARIANT* result, BiString interval, VARIANT date);
