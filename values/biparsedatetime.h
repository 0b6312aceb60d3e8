#pragma once
#include "foundation/bistringcell.h"
#include "platform/oleauto.h"
#include "values/bidateparse.h"

// ParseDateTime: the text read as a date and/or time in that mode
// (ParseDateTimeText), as a Date Variant. Text that does not read raises
// error 5, or, when quiet, gives Empty. A temporary text is freed on every
// path.
VARIANT ParseDateTime(BiString text, DateParseMode mode, bool quiet);
