#pragma once
#include <cstdint>

#include "interpreter/bithread.h"

struct BiSymbol;
struct ObjectRef;
class ZynObjectBinding;

// Members of objects of registry classes called from BASIC: the member
// bound to the object's class through the registry, and called through a
// plan with the object's connection to the object broker.

// The object's connection: made on first use (the instance bound to its
// registry class) and kept in the reference, which releases it. Raises 91
// when the object has no instance or its class no binding.
ZynObjectBinding* ObjectConnection(ObjectRef* ref);

// The member call (kind 3) on the object in the top of the n cells below
// *top: the object's cell is taken (its use given up when the call ends),
// the other n - 1 cells (typeWords[i] describing cells[i]) become the
// arguments and are replaced by the result cell. flag 1: an Integer or
// Long result counts as none. Raises the bind failure (422, 35) when the
// registry has no such member, and the broker's failures as run-time
// errors. When the native stack is short the call raises 28 instead of
// going out, its arguments given back.
void CallRegistryMember(ThreadState* state, const int32_t* instruction, BiSymbol* member,
                        int32_t flag, int32_t n, const int32_t* typeWords, int32_t expected,
                        int32_t resultSize, ValueCell** top, bool nativeStackShort);
