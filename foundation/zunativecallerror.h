#pragma once
#include <cstdint>
#include <new>

#include "foundation/bimessagenumbers.h"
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

// Runs `body` at a native's boundary and returns the number of the error
// it raised, 0 when none. Nothing thrown gets past: a run-time error gives
// its number, an allocation that failed 7, anything else 51 (an internal
// error while p-code runs).
template <class Body>
int32_t ZuCatchRunTimeError(Body&& body) {
  try {
    body();
  } catch (const ZuRunTimeErrorThrow& raised) {
    return raised.number;
  } catch (const std::bad_alloc&) {
    return kInsufficientMemory;
  } catch (...) {
    return kInternalError;
  }
  return 0;
}

// The entry through which the executor calls the native `Service` (a
// function that returns nothing): the service runs inside
// ZuCatchRunTimeError and the error it raised stays in the slot.
template <auto Service>
struct ZuNativeBoundary;

template <class... Args, void (*Service)(Args...)>
struct ZuNativeBoundary<Service> {
  static void Entry(Args... args) {
    if (const int32_t error = ZuCatchRunTimeError([&] { Service(args...); }))
      ZuSetNativeCallError(error);
  }
};
