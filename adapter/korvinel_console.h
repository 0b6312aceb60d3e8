#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"
#include "foundation/zuexport.h"

// The console built-ins as the adapter library exports them, so that a host
// can reuse them. Their names are those of the built-in routines, in C
// linkage: a source that includes the built-in table's declarations cannot
// include this header.
extern "C" {
ZU_EXPORT int16_t ZbiBuiltIn_MsgBox(BiString text, int32_t type, BiString title);
ZU_EXPORT BiString ZbiBuiltIn_InputBox_(BiString prompt, BiString title, BiString defaultText);
ZU_EXPORT void ZbiBuiltIn_Beep();
ZU_EXPORT BiString ZbiBuiltIn_Command_();
ZU_EXPORT BiString ZbiBuiltIn_EnvironIdx(int32_t index);
}
