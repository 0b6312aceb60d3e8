#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"
#include "platform/oleauto.h"

// The text built-ins: case, trimming, Left, Right and Mid with their byte
// forms, the Mid statements, LSet and RSet, InStr, StrComp, Space$ and
// String$. String forms count whole characters of the engine's code page
// (bytes in a single-byte page); byte forms (B) count bytes. Variant forms
// work on the text of the Variant, counting characters as Len of a Variant
// does (a surrogate pair once); their byte forms count the same way. A
// Null argument of a Variant form gives Null. Every routine frees its
// temporary Strings and clears its Variants before it raises, and leaves a
// defined result when the raise returns.

// Case: whole characters mapped through the code page; a Variant form
// works in place.
void ZbiBuiltIn_LCase(VARIANT* value);
BiString ZbiBuiltIn_LCase_(BiString text);
void ZbiBuiltIn_UCase(VARIANT* value);
BiString ZbiBuiltIn_UCase_(BiString text);

// Trimming: the blank, and in a multibyte page also the double-byte blank.
void ZbiBuiltIn_LTrim(VARIANT* value);
BiString ZbiBuiltIn_LTrim_(BiString text);
void ZbiBuiltIn_RTrim(VARIANT* value);
BiString ZbiBuiltIn_RTrim_(BiString text);
void ZbiBuiltIn_Trim(VARIANT* value);
BiString ZbiBuiltIn_Trim_(BiString text);

// Left, Right and Mid: a negative count or length, or a start below 1,
// raises 5. A String count at or above the text's length gives the
// argument itself.
VARIANT* ZbiBuiltIn_Left(VARIANT* result, VARIANT text, int32_t count);
VARIANT* ZbiBuiltIn_LeftB(VARIANT* result, VARIANT text, int32_t count);
BiString ZbiBuiltIn_Left_(BiString text, int32_t count);
BiString ZbiBuiltIn_LeftB_(BiString text, int32_t count);
VARIANT* ZbiBuiltIn_Right(VARIANT* result, VARIANT text, int32_t count);
VARIANT* ZbiBuiltIn_RightB(VARIANT* result, VARIANT text, int32_t count);
BiString ZbiBuiltIn_Right_(BiString text, int32_t count);
BiString ZbiBuiltIn_RightB_(BiString text, int32_t count);
VARIANT* ZbiBuiltIn_Mid(VARIANT* result, VARIANT text, int32_t start, int32_t length);
VARIANT* ZbiBuiltIn_MidB(VARIANT* result, VARIANT text, int32_t start, int32_t length);
BiString ZbiBuiltIn_Mid_(BiString text, int32_t start, int32_t length);
BiString ZbiBuiltIn_MidB_(BiString text, int32_t start, int32_t length);

// The Mid statements: up to length characters of the variable from start
// are replaced by the source's first characters; the variable keeps its
// character count (MidB$: its bytes, in place). Length 0 does nothing; a
// negative length, a start below 1 or beyond the variable raises 5.
void ZbiBuiltIn_MidStmt(VARIANT* variable, VARIANT source, int32_t start, int32_t length);
void ZbiBuiltIn_MidBStmt(VARIANT* variable, VARIANT source, int32_t start, int32_t length);
void ZbiBuiltIn_MidStmt_(BiString* variable, BiString source, int32_t start, int32_t length);
void ZbiBuiltIn_MidBStmt_(BiString* variable, BiString source, int32_t start, int32_t length);

// LSet and RSet of a String variable: the source aligned in the variable's
// own bytes, blank-filled; a source longer than the variable keeps the
// whole characters that fit, left-aligned. The Variant forms align in the
// variable's characters and store a new text.
void ZbiBuiltIn_LSet_(BiString* variable, BiString source);
void ZbiBuiltIn_RSet_(BiString* variable, BiString source);
void ZbiBuiltIn_LSet(VARIANT* variable, VARIANT source);
void ZbiBuiltIn_RSet(VARIANT* variable, VARIANT source);
// LSet of one record to another: the smaller size of bytes is copied.
void ZbiBuiltIn_LSetRecord(void* target, int32_t targetSize, void* source, int32_t sourceSize);

// InStr: the character position (from start) of the sought text, 0 when it
// is absent, Null for a Null text; a Long Variant. InStrB counts bytes of
// the texts in the code page and compares text case-insensitively byte by
// byte.
VARIANT* ZbiBuiltIn_InStr(VARIANT* result, int32_t start, VARIANT text, VARIANT sought,
                          int32_t compare);
VARIANT* ZbiBuiltIn_InStrB(VARIANT* result, int32_t start, VARIANT text, VARIANT sought,
                           int32_t compare);
// StrComp: -1, 0 or 1 as an Integer Variant, Null for a Null operand.
VARIANT* ZbiBuiltIn_StrComp(VARIANT* result, VARIANT a, VARIANT b, int16_t compare);

// Space$ and String$: count copies of the character, given by its code (as
// Chr$ reads it) or as the first character of a String. A negative count
// raises 5, a text of more than 0x7FFFFFFF bytes 14, a Null character 94,
// an Error value 13, a code without a character 5.
BiString ZbiBuiltIn_Space_(int32_t count, VARIANT character);
