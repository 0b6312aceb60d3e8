#pragma once
#include <cstdint>
#include <string>

#include "platform/oleauto.h"

// The general (unformatted) form of values: what Format prints without a
// picture and what Str$ prints (strForm: a blank before a number that does
// not start with "-"). Single "%.7G" and Double "%.15G" in the "C"
// convention, then the locale decimal separator, trailing fraction zeros
// dropped and the exponent tidied; Integer and Long in decimal; Currency as
// its decimal text.

std::string FormatGeneralEmpty(bool strForm);  // "" (Str$: " 0")
// "" without strForm; Str$ of Null raises run-time error 94.
std::string FormatGeneralNull(bool strForm);
std::string FormatGeneralInteger(int16_t value, bool strForm);
std::string FormatGeneralLong(int32_t value, bool strForm);
std::string FormatGeneralSingle(float value, bool strForm);
std::string FormatGeneralDouble(double value, bool strForm);  // also Dates
std::string FormatGeneralCurrency(int64_t value, bool strForm);
// A Variant of those kinds (a Date as its serial); any other raises
// run-time error 13.
std::string FormatGeneralVariant(const VARIANT& value, bool strForm);

// Replaces the first "." of a number text by the locale decimal separator.
std::string LocalizeDecimalPoint(std::string text);

// The picture of a Date formatted without one: "ddddd" for a date part,
// "ttttt" for a time part (or when there is no date part) and " AM/PM" on
// the 12-hour clock; the localized name of the general number format for a
// serial outside the supported years.
std::string DefaultDatePicture(double serial);
