#pragma once

// Whether two printf formats have the same conversions, written alike and
// in the same order ("%%" is text, not a conversion). A text that is to
// stand in for a format is used only when this holds, so that it reads the
// same arguments. NULL counts as a format without conversions.
bool ZuSameConversions(const char* format, const char* other);
// The number of conversions in a printf format (0 for NULL).
int ZuConversionCount(const char* format);
