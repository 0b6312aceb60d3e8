#pragma once
#include <cstdint>

#include "foundation/zuexcept.h"

// The error of a native of this system that is called as a C function (by
// the foreign-call executor, through libffi): no C++ exception may cross
// that C frame, so the native catches at its boundary and keeps the number
// of the error it raised here (its text stays pending as the raise left it).
// The executor clears the slot before each native call and reads it after,
// and the caller raises what it found. One slot per thread.

void ZuSetNativeCallError(int32_t number);
// The kept error number, 0 when none; taking it clears it.
int32_t ZuTakeNativeCallError();

// Runs `body` at a native's boundary: a run-time error it raises is caught,
// and its number returned (0 when it raised none).
template <class Body>
int32_t ZuCatchRunTimeError(Body&& body) {
  try {
    body();
  } catch (const ZuRunTimeErrorThrow& raised) {
    return raised.number;
  }
  return 0;
}
