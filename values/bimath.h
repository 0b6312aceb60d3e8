#pragma once
#include <cstdint>

// The checked power and the bitwise Imp that constant folding and the
// operator instructions share. Errors go through the arithmetic-error hook
// (RaiseArithmeticError), which returns while constants are folded.

// x ^ y: 0 ^ y with y < 0, and a negative x with a y that is not whole,
// raise 5; a result that overflows the Double range raises 6; 0 ^ 0 is 1.
double CheckedPower(double x, double y);

// (NOT a) OR b, bit by bit.
int32_t ImpBits(int32_t a, int32_t b);
