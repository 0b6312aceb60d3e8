#pragma once
#include <cstdint>

// Calls a native routine with typed arguments through libffi: each
// argument address points at a value of its TypeCode (Variant 16 bytes,
// Integer, 5, Long, Single, Double, _Address and _CString as their cells
// hold them; Object a variable whose reference gives the instance handle,
// 0 for an empty one). The result of the TypeCode is stored at the result
// address (Integer 16 bits, 5 and Long 32, _Address, _CString and Object a
// pointer, Single and Double, a Variant returned by value; 19 nothing). Any
// other TypeCode, Currency among them, raises 51 before the call.
void CallNative(void* routine, void* const* arguments, const int32_t* argumentTypes,
                int32_t count, void* result, int32_t resultType);
