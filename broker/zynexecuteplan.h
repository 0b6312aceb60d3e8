#pragma once
#include <cstdint>

#include "broker/zynvector.h"

class ZynException;
class ZynFunction;
class ZynType;
class ZynObjectBinding;
struct ZynCallPlan;

// The exception of a call whose native raised an error of this system:
// the native kept the error's number in the per-call native error slot,
// and the exception carries it as its system code (argument -1, no
// completion, so the failure post-actions run). The caller raises that
// number.
inline constexpr uint16_t ZynExceptionNativeError = 2;

// Runs a plan against the caller's value pointers (one per source) and
// return slot: fills and prepares the argument slots, calls the
// implementation, runs the post-actions and reports a failure. A method
// needs the bound instance. None, or the exception (the caller owns it).
ZynException* ZynExecuteCallPlan(ZynCallPlan* plan, const ZynObjectBinding* binding,
                                 void* const* values, void* returnSlot, uint32_t convertFlags);

// Builds a plan for one call on the stack, runs it and gives it back.
ZynException* ZynCallFunction(ZynFunction* function, const ZynObjectBinding* binding,
                              const ZynVector* sourceTypes, void* const* values,
                              ZynType* returnType, void* returnSlot, const uint32_t* sourceFlags,
                              uint32_t returnFlags, uint32_t convertFlags);
