#pragma once
#include <string>
#include <string_view>

#include "values/biformat_number.h"

// A number or date picture applied to a number: named formats, the choice
// of section, the Yes/No words, the compile of the section and its output.

// -1, 0 or 1 comparing the value with k: Single within 1.1920929e-7,
// Double within 2.220446e-16, Currency exactly; no number gives 0 against
// any k.
int CompareFormatValue(const FormatValue& value, int k);

// The value by the picture: up to four sections split at semicolons that
// no backslash escapes (text after a fifth is dropped); the section for the
// value: 4 for no number (Empty, Null), 2 below 0, 3 at 0, else 1, falling
// back to an empty section (no number) or to section 1 when the chosen one
// is missing or empty. An empty section gives the general form; a section
// "Yes/No", "True/False" or "On/Off" gives the word for the value (0 or
// not); a section that does not compile, or a date or time token for a
// serial outside the years 100 to 9999, raises run-time error 5. The last
// few pictures are kept compiled per thread, for the code page, settings
// and localized words they were compiled under.
std::string FormatByPicture(const FormatValue& value, std::string_view picture);
