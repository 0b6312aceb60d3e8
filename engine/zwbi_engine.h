#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// Engine start and the resets between runs.

// Installs the run-time hooks (message texts, the raisers, the internal
// error and the three option queries), builds the predefined symbols, fills
// every engine service that the symbol tables, the compiler, the evaluator
// and the run-time library answer, and starts the evaluator. 0 on success,
// else the nonzero result of the predefined symbols. Run once per
// interpreter: a second start drops every module the tables hold.
int32_t InitEngine();

// Resets the module's variables for another run; with unbind the cached
// call bindings go too. 0.
int32_t ResetModule(BiSymbol* module, bool unbind);

// Closes every open file, in run mode. 0.
int32_t ResetOpenFiles();

// After a run of the program: open files closed, the current directory as
// it was when the run began, the random generator reseeded, the program's
// event bindings dropped, the programs that Shell started and that have
// ended reaped. 0.
int32_t ResetRunTime(BiSymbol* program);
