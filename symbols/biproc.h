#pragma once
#include <cstdint>

#include "symbols/biprocdecl.h"
#include "symbols/bisym.h"

// Frames and parameter counts of procedures. A frame is a byte area of the
// procedure's frame size (procedure kind word 5); parameters and locals
// take slots at its end in the order they are allocated, each at the
// natural alignment of what it holds.

// Gives the symbol a slot at the end of the procedure's frame: a pointer
// for a parameter passed by reference, an array descriptor for an array not
// stored in place, else the symbol's `size`. The offset goes to the
// symbol's kind word 1, or, for the procedure's own result slot
// (resultSlot without isParameter), to the procedure's kind word 6. A plain
// local (neither) is also linked onto the procedure's local list. A frame
// beyond 31 bits is compile error -279 and leaves the frame as it was.
void AllocateFrameSlot(BiSymbol* symbol, BiSymbol* procedure, bool isParameter, bool resultSlot);

// Sets flag bit 1 and pushes the symbol onto the procedure's local list.
void LinkProcedureLocal(BiSymbol* symbol, BiSymbol* procedure);

// For a procedure, routine or native procedure: the 1-based position of
// the last parameter that is neither optional nor has a default value; 0
// when every parameter is optional. Another kind is internal error -1.
int32_t RequiredParameterCount(const BiSymbol* procedure);

// Sets a property's parameter count and required count from its Get
// accessor, else its Let or Set accessor less the assigned value, unless
// the property has a parameter list of its own. A property with no
// accessor is internal error -1.
void PropertyParameterCounts(BiSymbol* property);

