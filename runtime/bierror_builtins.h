#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"
#include "platform/oleauto.h"

// The error-value and error-text built-ins, CVErr and Error$, and the
// stripping of message placeholders that Error$ shares with the compiler
// and the interpreter.

// CVErr: an Error Variant holding the value, into the result buffer (whose
// old contents are not looked at), which is returned. A value outside
// 0..65535 raises error 5.
VARIANT* ZbiBuiltIn_CVErr(VARIANT* result, int32_t value);

// Error$: the message text of the number (the run-time hooks' message
// text) without its placeholders, as a new temporary String; negative
// numbers too (the compiler's and the general call's messages).
BiString ZbiBuiltIn_Error_(int16_t number);

// Removes every placeholder ("%s", "%d", "%X", "%u", "%c", "%%" and the
// like) from the NUL-terminated text in place, with the single quotes
// around it when it stands between two, and one blank after it; trailing
// blanks and line ends are cut. A "%" that begins no placeholder stays.
// Returns the new length. "Can't find '%s' here" -> "Can't find here".
int32_t StripMessageArgs(char* text);
