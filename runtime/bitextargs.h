#pragma once
#include <cstdint>
#include <string_view>

#include "platform/oleauto.h"

// What the text built-ins share in reading their arguments and giving
// their results.

// The compare argument of InStr and StrComp: 0 binary, 1 text, and 256 or
// 258 to 262, which compare as text. Any other value raises 5; false when
// the raise returns.
bool ReadCompareMode(int32_t compare, bool* ignoreCase);

// Makes a Variant argument its text (VT_BSTR) in place; Null raises 94 and
// other values convert as VariantToText converts them. False when the
// raise returned (the Variant is then Empty).
bool MakeText(VARIANT* value);
std::u16string_view BstrText(const VARIANT& value);

// *out (whose old contents are not looked at) becomes a VT_BSTR of the
// text; 7 when it cannot be made (*out is then Empty).
void SetBstr(VARIANT* out, std::u16string_view text);
// *out becomes a Null Variant.
void SetNull(VARIANT* out);
