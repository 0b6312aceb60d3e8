#pragma once

// Rnd and Randomize over the process's random state: a generator of its
// own, the linear congruential example generator of the ISO C standard
// (values 0 to 32767), so that a seed gives the same sequence on every
// machine, and the last value drawn. A process starts as the run reset
// leaves it.

// x < 0 seeds the generator with x truncated to a 32-bit integer and
// draws; x > 0 draws; x = 0 draws nothing. Each draw is (value + 1) / 32769,
// in (0, 1). Returns the last value.
double ZbiBuiltIn_Rnd(double x);
// Seeds with (|whole part| + |fraction| x 10000) modulo 4294967295,
// truncated to a 32-bit integer.
void ZbiBuiltIn_Randomize(double seed);
// The reset at the end of a run: seeds 1 and draws once; that draw is the
// last value, which Rnd(0) then returns.
void ResetRandom();
