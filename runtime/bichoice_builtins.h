#pragma once
#include <cstdint>

#include "platform/oleauto.h"
#include "values/bivaluecell.h"

// The Variant built-ins that choose among values: Choose, IIf, Switch and
// Partition. Each owns its Variant arguments: the value it chooses moves to
// the result, every other argument is cleared, on every path (a raised error
// included). The result goes to the buffer given first, whose old contents
// are not looked at and which may be one of the argument cells (it is
// written last); the buffer is returned.

// Choose: count Variant choices lying in the value-stack cells from
// firstChoice downwards (the second at firstChoice - 1, ...). The choice at
// the 1-based index, Null when the index is out of range; more than 13
// choices raise error 5 under Option Compatibility Strict.
VARIANT* ZbiBuiltIn_Choose(VARIANT* result, int16_t count, int16_t index, ValueCell* firstChoice);

// IIf: ifTrue when the condition holds, else ifFalse. The condition is false
// when Empty, Null, a numeric zero (types 2 to 7 and Boolean) or an empty
// String; another String is true; any other type raises error 51.
VARIANT* ZbiBuiltIn_IIf(VARIANT* result, VARIANT condition, VARIANT ifTrue, VARIANT ifFalse);

// Switch: count Variants, condition and value alternating, lying in the
// cells from firstArgument downwards. The value of the first true condition,
// Null when none is. A condition is false when Empty, Null, a numeric zero
// (types 2 to 7 and Boolean) or a String that converts to the Long 0; a
// String that does not convert is true; other types raise error 51. An odd
// count, or more than 14 arguments under Option Compatibility Strict, raise
// error 5.
VARIANT* ZbiBuiltIn_Switch(VARIANT* result, int16_t count, ValueCell* firstArgument);

// Partition: the interval of start..stop that holds number, as the text
// "lower:upper" (PartitionText). Any Null argument gives Null, and raises
// error 94 under Option Compatibility Strict. The arguments are converted to
// Long (13 for text that is no number, 6 beyond a Long).
VARIANT* ZbiBuiltIn_Partition(VARIANT* result, VARIANT number, VARIANT start, VARIANT stop,
                              VARIANT interval);
