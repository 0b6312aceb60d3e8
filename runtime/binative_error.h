#pragma once
#include <cstdint>

// The error of a routine that is called natively (through the general
// call, as a C function): such a routine lets no C++ exception out. It
// keeps the number of the error it raised here (its text stays pending as
// the raise left it), and the caller raises it after the call.

void SetNativeCallError(int32_t number);
// The kept error number, 0 when none; taking it clears it.
int32_t TakeNativeCallError();
