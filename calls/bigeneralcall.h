#pragma once
#include <cstdint>

#include "interpreter/bievservices.h"

// Opcode 7, the general call: built-in routines that need argument binding
// (Assert, Input #, Print #) and Declare'd routines of shared libraries,
// called through a call plan of the object broker that each call
// instruction inside a BASIC procedure builds once. The arguments (n cells
// below *top) are replaced by the result cell; returns the pc after the
// operands. Members and default properties of BASIC class objects are
// bound to the object's class: a BASIC procedure that implements one is
// left for the loop to enter (*entry names it). Calls of registry
// procedures and classes answer 423 naming the object broker.
int32_t* GeneralCall(ThreadState* state, int32_t* pc, ValueCell** top, GeneralCallEntry* entry);

// Fills the evaluator's general call and the engine's releases of call-plan
// caches and of Declare'd routines' bindings.
void InstallGeneralCall();
