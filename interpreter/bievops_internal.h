#pragma once
#include <cstdint>

#include "foundation/bimessagenumbers.h"
#include "interpreter/bievprim.h"
#include "values/bivaluecell.h"

// The operator instructions by group; each registers its own handlers.
void InstallArithmeticInstructions();
void InstallLogicalInstructions();
void InstallConversionInstructions();
void InstallTextValueInstructions();

// Raises 6 for a checked floating result of 1 (overflow) and 8 for 2 (underflow).
void CheckFloatResult(int32_t result);

// A String join (the two Strings in left and the cell above it, the pc at
// the next instruction) whose next instruction stores it back into the
// String variable its left operand was read from: the variable's text is
// extended in place, both cells are popped and the store is passed over.
// False, with nothing changed, for any other join.
bool AppendToStoredString(EvalRegisters& r, ValueCell* left);
