#pragma once
#include "foundation/bistringcell.h"

// Val: the number at the front of the text (ValText), 0 when there is none.
// A temporary text is freed on every path. Raises error 6 on overflow and
// 13 for a sign before "&", a "%" or "&" after a fraction, or a value
// outside the range of its type suffix.
double ZbiBuiltIn_Val(BiString text);
