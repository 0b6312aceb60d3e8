#pragma once
#include <cstdint>

#include "foundation/bimessagenumbers.h"

// The operator instructions by group; each registers its own handlers.
void InstallArithmeticInstructions();
void InstallLogicalInstructions();
void InstallConversionInstructions();
void InstallTextValueInstructions();

// Raises 6 for a checked floating result of 1 (overflow) and 8 for 2 (underflow).
void CheckFloatResult(int32_t result);
