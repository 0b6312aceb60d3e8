#pragma once
#include <cstdint>

#include "calls/bicallbinding.h"
#include "interpreter/bithread.h"

// The arguments of a call whose target is a BASIC procedure (calling state
// 4), prepared where they lie so that the evaluation loop can enter the
// procedure: cells[n - 1] is the object (the procedure's Me), the cells
// below it the arguments, first argument first; typeWords[i] describes
// cells[i]. Missing trailing arguments take their parameters' defaults
// (the cells move up to make room, *top with them). Errors: 439 for more
// arguments than parameters or a missing argument without default, 13 for
// a value that does not convert or an object or Type of another class, 51
// for a parameter type no conversion serves. Returns the number of
// temporaries made on the current frame, which the callee's return frees.
int32_t PrepareBasicArguments(ThreadState* state, const CallCacheEntry* record, ValueCell* cells,
                              int32_t n, const int32_t* typeWords, ValueCell** top);

// Raises 13 unless the declared result can become the expected one (the
// general call's rule, and an Object produced where a user Type is
// expected).
void CheckBasicResult(int32_t declared, int32_t expected);
