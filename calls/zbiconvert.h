#pragma once
#include <cstdint>

union ValueCell;

// The run-time converters between the cells of one TypeCode and the word,
// number or text that a call or a cell of another TypeCode needs. A source
// is read as its cell lays it out (Integer 2 bytes; Long, Single 4; Double,
// Currency 8; _Address, _CString and Object a pointer; String a BiString;
// Variant 16 bytes); a Variant source is first coerced in place to the
// variant type the target needs. Errors are raised: 13 for a source that
// does not convert, 51 for a TypeCode no converter knows, and the errors of
// the coercions (6 overflow among them). Nothing is stored then.
//
// Conversions of a Double or Single to an integer truncate toward zero
// without a range check: NaN and values beyond a Long give 0x80000000, of
// which the 16-bit forms keep the low half.

// The 16-bit value sign-extended into a 32-bit word.
void ZbiCvtValueToShortWord(void* target, void* source, int32_t sourceType);
void ZbiCvtValueToShort(void* target, void* source, int32_t sourceType);
// 32 bits (the unnamed 32-bit type).
void ZbiCvtValueToInt(void* target, void* source, int32_t sourceType);
void ZbiCvtValueToLong(void* target, void* source, int32_t sourceType);
void ZbiCvtValueToFloat(void* target, void* source, int32_t sourceType);
void ZbiCvtValueToDouble(void* target, void* source, int32_t sourceType);
void ZbiCvtValueToCurrency(void* target, void* source, int32_t sourceType);
// An address word: of a Variant its own address, of an _Address the
// address it holds, of an Object its native handle (0 for an empty
// variable). With dropUse an Object's reference loses the use that the
// source cell held; a by-reference Object (a variable's own reference)
// keeps its uses.
void ZbiCvtValueToPointer(void* target, void* source, int32_t sourceType, bool dropUse = true);
// A String value: a String as it is, a _CString's text as a temporary copy
// (NULL or empty: the shared empty text), a Variant's text as a temporary.
void ZbiCvtValueToBiString(void* target, void* source, int32_t sourceType);
// A text pointer: of a String or _CString its text, of an _Address the
// pointer stored there, of a Variant a new text made from its BSTR. True
// when the text was made here and the caller frees it (ZuFree).
bool ZbiCvtValueToCString(void* target, void* source, int32_t sourceType);

// A cell converted to the target TypeCode: Variant, the numbers, _Address
// (a Variant's own address, an address copied, an Object's handle),
// String, _CString and Object (from a Variant's object reference). A
// source code with 0x80 set names a by-reference source whose cell holds
// the value's address. Any other target raises 13.
void ZbiCvtValue(ValueCell* target, int32_t targetType, ValueCell* source, int32_t sourceType);
