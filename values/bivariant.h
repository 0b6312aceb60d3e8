#pragma once
#include <cstdint>
#include <string_view>

#include "platform/oleauto.h"

// Variant values: OLE VARIANTs of the types 0 to 13, plus the private type
// VT_OBJECTREF whose value is an ObjectRef. The conversions below take
// their source as owned: it is consumed (cleared, or its storage reused)
// whether they succeed or raise, so nothing leaks on either path. Errors
// go through RaiseError; when the raise returns (no run armed, or while
// compiling) the destination is Empty. A destination other than the source must hold a Variant (Empty will do):
// it is cleared before it receives the result.
inline constexpr VARTYPE VT_OBJECTREF = 15;

// Clears the Variant: an object reference loses one use (a BASIC class
// instance is destroyed at its last use, a registry instance never here);
// anything else goes to VariantClear. Ends Empty.
void ClearVariant(VARIANT* variant);
// Clears the destination, then copies the source into it; an object
// reference gains one use. Copying onto itself does nothing.
void CopyVariant(VARIANT* destination, const VARIANT* source);
// As CopyVariant into a destination that holds nothing yet.
void InitCopyVariant(VARIANT* destination, const VARIANT* source);
// The bytes of the value words that a Variant of the type fills (a copy
// leaves the rest as it found them); 0 for Empty, Null and the types that
// hold a pointer.
uint32_t VariantValueBytes(VARTYPE vt);

// Owns a Variant for the length of a scope and clears it at the end.
struct ScopedVariant {
  VARIANT value{};
  ScopedVariant() = default;
  ~ScopedVariant() { ClearVariant(&value); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;
  void Clear() { ClearVariant(&value); }
};

// S_OK 0, DISP_E_TYPEMISMATCH 13, DISP_E_OVERFLOW 6, E_OUTOFMEMORY 7, any
// other failure 5.
int32_t RunTimeErrorOfHResult(HRESULT result);

// VariantChangeType, except that an Error source counts as a Long of its
// code, a String going to a numeric type 2..7 must be numeric text (else
// 13), a failure raises its mapped error, an object reference raises 13 and
// other types above 13 raise 51.
void ChangeVariantType(VARIANT* destination, VARIANT* source, VARTYPE vt);

// An operand made ready for arithmetic: Empty -> Integer 0; Null, Integer,
// Long, Single, Double, Currency unchanged; Date -> Double; String -> its
// number; Boolean -> Integer. Dispatch, Error, Variant, Unknown raise 13,
// other types 51.
void VariantToNumeric(VARIANT* destination, VARIANT* source);
// A String Variant replaced by its number (Integer, Long or Double as the
// value fits); text that is no number raises 13.
void StringVariantToNumber(VARIANT* variant);
// The number of a text by the rules of String Variants; false when the
// text is none. A "&H" or "&O" number beyond the Double range gives
// infinity, which the callers refuse as out of range.
bool ParseVariantNumber(std::string_view text, double* value);

// The Variant as text (VT_BSTR): Empty "", numbers and Booleans in the
// general form, a Date in its default form, a String as it is, an object
// as the value of its default member (the object value reader's). Null
// raises 94, other types up to 13 raise 13, above 13 51; a BSTR that
// cannot be made raises 14.
void VariantToText(VARIANT* destination, VARIANT* source);

// Replaces a Variant that holds an object by the value of the object's
// default member, the Variant's use given up; raises 390 when the object
// has none. The interpreter installs it; without one an object has no
// text (51).
// Installing one answers the one it replaces.
using ObjectValueReader = void (*)(VARIANT* variant);
ObjectValueReader SetObjectValueReader(ObjectValueReader reader);

// The Variant as a Date (VT_DATE). Numbers are day counts; Null raises 94.
// A String is date text, or, with numbersAllowed, numeric text as a day
// count; without numbersAllowed an empty text, one starting with "&" or
// one of digits alone raises 13. With rangeCheck a day count outside the
// years 100..9999 raises 13 (numbersAllowed) or 5.
void VariantToDate(VARIANT* destination, VARIANT* source, bool numbersAllowed, bool rangeCheck);

// The truth of a Variant for conditional jumps; the Variant is consumed.
// Empty and Null are false; a String counts by its number; Dispatch,
// Error, Variant and Unknown raise 13, other types 51.
bool VariantIsTrue(VARIANT* variant);

// A typed value (at value, of that TypeCode) as a Variant in *out, whose
// old contents are not looked at; out may address the value itself. A Variant value is copied; a String value's
// temporary text is consumed; any other type raises 13.
void ValueToVariant(VARIANT* out, void* value, int32_t typeCode);
// The Variant (consumed) as a typed value written to out; out may address
// the Variant. A String comes out as a new temporary String; any other type
// raises 51.
void VariantToValue(void* out, VARIANT* source, int32_t typeCode);
