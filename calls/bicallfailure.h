#pragma once
#include <cstdint>

class ZynException;

// The run-time error of a failed broker call, raised in the context of the
// procedure it names (kind 1 constructor, 2 destructor, 4 registry
// procedure, 5 property accessor, 0 none): the broker's codes map to BASIC
// errors (11 -> 7, 41 -> 91, 50 -> 438, 61 and 64 -> 13, 65 -> -160);
// any other code gives the number the failure carries, or 5 without one.
// The exception is deleted. Never returns.
[[noreturn]] void RaiseCallFailure(ZynException* failure, int32_t procedureKind,
                                   const char* procedureName);

// The run-time error whose message's "%s" is the name (kept, not copied).
// Never returns.
[[noreturn]] void RaiseWithName(int32_t number, const char* name);

// The BASIC error number of a broker failure code and the number it
// carries.
int32_t CallFailureError(uint16_t code, uint32_t number);
