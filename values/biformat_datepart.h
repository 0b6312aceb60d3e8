#pragma once
#include <string>

#include "values/bidate.h"
#include "values/biformat_picture.h"

// The text a compiled date or time token (a DatePart item) prints for a
// serial in the years 100 to 9999 whose calendar day is given: the day, its
// name, the weekday, the week, the month, its name, the quarter, the year
// forms, minutes and seconds, and the day-name and era tokens of
// double-byte code pages (nothing for an era before the first).
std::string DatePartText(const PictureItem& item, double serial, const CalendarDate& date);
