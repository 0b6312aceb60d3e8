#pragma once
#include <cstdint>

#include "broker/zynforeign_signature.h"

class ZynBase;
class ZynException;
class ZynVector;

// Calls the native at `entry` with `count` argument slots passed by their
// executor code words and stores its result by `returnCode` in
// `returnStorage` (when given), preparing the signature for this call
// alone; a plan keeps a ZynForeignSignature and calls it instead. A
// variadic native has `fixedCount` fixed slots. The answer is the error
// number that a native of this system kept in the per-call native error
// slot (0 when none), for the caller to raise; kInternalError when the
// code words or the call flags make no C signature (the generic
// dispatcher has none): no call is made.
int32_t ZynInvokeForeign(void* entry, const uint32_t* codes, void* const* slots, uint32_t count,
                         uint16_t callFlags, uint32_t returnCode, void* returnStorage,
                         uint32_t fixedCount = ZynNotVariadic);

// A generic dispatcher (call flags ZynCallGenericDispatcher) is our own
// code and is called directly, without a C signature: it receives the
// function, the plan's extra source types, the argument slots and the
// return storage, and answers an exception or none.
using ZynGenericDispatcher = ZynException* (*)(ZynBase* function, ZynVector* extraSourceTypes,
                                               void* const* slots, void* returnStorage);

inline ZynException* ZynInvokeGenericDispatcher(void* entry, ZynBase* function,
                                                ZynVector* extraSourceTypes, void* const* slots,
                                                void* returnStorage) {
  return reinterpret_cast<ZynGenericDispatcher>(entry)(function, extraSourceTypes, slots,
                                                       returnStorage);
}
