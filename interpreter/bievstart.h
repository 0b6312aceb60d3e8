#pragma once
#include <cstdint>

// Installs the evaluator's engine services: the run-time error throw that
// returns to the running loop, whether the innermost frame is borrowed by an
// expression state, the walk over frame locals that hold objects, and the
// allocation of declared arrays; and puts the data, operator and conversion
// instructions in the handler table. The engine's start-up calls it once.
void StartEvaluator();

// ThrowRunTimeError: throws ZuRunTimeErrorThrow to the running loop; while
// no state runs it returns 0, and the raiser reports the error itself.
int32_t ThrowRunTimeError(int32_t number);
