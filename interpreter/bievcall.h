#pragma once
#include <cstdint>

#include "interpreter/bithread.h"

// Procedure entry and return: every call of a BASIC procedure pushes a
// CallFrame on the running state and every return pops one.

// The accessor of the property that the selector of a call names (0 Get,
// 1 Let, 2 Set); none where the property has no such accessor, and a call
// of it raises 35 before it takes its arguments.
BiSymbol* PropertyAccessor(const BiSymbol* property, int32_t selector);

// A class's creation procedure: its Me is the new instance, its result.
bool IsCreationProcedure(const BiSymbol* procedure);

// Enters the procedure a call instruction names (pc at its operand words:
// argument count, object number and, for a property, the accessor 0 Get,
// 1 Let, 2 Set), or the explicit procedure with the explicit result type
// (no operands read). The arguments lie below *top, the first on top.
// Returns the pc of the callee's first instruction; *top and *locals are
// the callee's. Errors: 28 past kMaxFrames frames, 35 a procedure without
// code, 51 code that does not start with this procedure's header, 13 an
// argument object of an incompatible class; failing so, the call lets go
// of the arguments the callee would have taken over.
int32_t* EnterProcedure(ThreadState* state, int32_t* pc, ValueCell** top, uint8_t** locals,
                        BiSymbol* explicitProcedure, int32_t explicitResultType, int32_t mode);

// Returns from the current frame: takes the function result, converted to
// the type the caller expects, frees the frame and resumes the caller.
// Returns the caller's return pc, or NULL when the bottom frame returned
// (its result then went to the state's result location). Errors: 19 in an
// error handler, 13 a result the caller cannot take.
int32_t* ReturnFromProcedure(ThreadState* state, uint8_t** locals, ValueCell** top, int32_t mode);
