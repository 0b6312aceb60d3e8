#pragma once
#include <cstdint>

// The operator instructions by group; each registers its own handlers.
void InstallArithmeticInstructions();
void InstallLogicalInstructions();
void InstallConversionInstructions();
void InstallTextValueInstructions();

// The run-time errors of the operators.
inline constexpr int32_t kErrorInvalidArgument = 5;
inline constexpr int32_t kErrorOverflow = 6;
inline constexpr int32_t kErrorOutOfMemory = 7;
inline constexpr int32_t kErrorUnderflow = 8;
inline constexpr int32_t kErrorDivisionByZero = 11;
inline constexpr int32_t kErrorStringTooLong = 14;
inline constexpr int32_t kErrorInternal = 51;
inline constexpr int32_t kErrorInvalidUseOfNull = 94;

// Raises 6 for a checked floating result of 1 (overflow) and 8 for 2 (underflow).
void CheckFloatResult(int32_t result);
