#pragma once
#include "platform/oleauto.h"

// VariantChangeType of the OLE layer, with the language's coercions among
// the types 0 to 13 (one table, source type by target type): numbers narrow
// with halves rounded to even and report DISP_E_OVERFLOW out of range;
// Currency converts as Currency does; Empty gives 0 or ""; Null converts to
// nothing but Null; Boolean counts -1 or 0; text reads as a number by the
// rules of String Variants and as a date by the date parser; a number or
// date becomes text in its general form. Other pairs give
// DISP_E_TYPEMISMATCH; types above 13 DISP_E_BADVARTYPE.
//
// On success the destination (cleared first; it may be the source) holds
// the result and the source is unchanged unless it is the destination. On
// failure neither changes.
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, VARTYPE vt);
