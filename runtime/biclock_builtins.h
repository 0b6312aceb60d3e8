#pragma once
#include "foundation/bistringcell.h"
#include "platform/oleauto.h"

// The clock built-ins and statements: Now, Date, Time, Timer, Date$, Time$
// and the Date, Time, Date$ and Time$ statements, over the run-time
// library's clock. Variant results go to the buffer given first (whose old
// contents are not looked at), which is returned. A Variant argument is the
// routine's own and is cleared; a temporary String argument is freed.

// Now: the local date and time; Null when the clock's date lies outside the
// years 100 to 9999.
VARIANT* ZbiBuiltIn_Now(VARIANT* result);
VARIANT* ZbiBuiltIn_Date(VARIANT* result);   // today, without a time
VARIANT* ZbiBuiltIn_Time(VARIANT* result);   // the time of day, without a date
VARIANT* ZbiBuiltIn_Timer(VARIANT* result);  // a Double: seconds since local midnight
BiString ZbiBuiltIn_Date_();                 // "mm-dd-yyyy", a new temporary
BiString ZbiBuiltIn_Time_();                 // "hh:mm:ss", a new temporary

// The Date statement: a String or a Date, as text, read as a date and time,
// sets the clock's date. Other types, and text that is no date, raise error
// 13; a date the clock cannot take raises 5.
void ZbiBuiltIn_DateStmt(VARIANT value);
// The Time statement: likewise, the text read as a time of day.
void ZbiBuiltIn_TimeStmt(VARIANT value);
// The Date$ statement ("month-day-year") and the Time$ statement
// ("hours[:minutes[:seconds]]"); any other text raises error 5.
void ZbiBuiltIn_DateStmt_(BiString text);
void ZbiBuiltIn_TimeStmt_(BiString text);
