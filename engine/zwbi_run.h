#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// The run glue between the interpreter classes and the evaluator: entry
// signatures for the build entry, the preparation and continuation of a
// procedure call on a thread, and runs of a procedure to completion. Every
// call into the evaluator runs in engine mode 2 and puts the previous mode
// back.

class ZiThread;
struct ThreadState;
struct CallFrame;

// The signature of an entry procedure (kind 6 or 10): its parameter count,
// a ZuMalloc array of one type code per parameter in declaration order
// (left untouched when there are none; bit 7 set on a by-reference
// parameter), its result type code and size. A code block (kind 8) gives
// count 0 and leaves the array untouched. -1 for NULL or any other kind.
int32_t GetEntrySignature(const BiSymbol* procedure, int32_t* count, int32_t** words,
                          int32_t* typeCode, int32_t* size);

// The thread state that will call the procedure (kind 6 or 10 with code) or
// run the code block (kind 8 with code; *state, when set, is the caller's
// state whose frame it borrows). 0, 13 when the arguments do not match, or
// 35 for any other symbol or one without code.
int32_t PrepareProcedureCall(BiSymbol* procedure, void** arguments, void* result,
                             ThreadState** state, ZiThread* thread);

// Continues the state in a mode (0 run, 1 step out, 2 step into, 3 step
// over): 0 finished, -1 break, -2 user break, or an unhandled error number.
int32_t ContinueInRunMode(ThreadState* state, int32_t mode);
int32_t FreeThreadStateInRunMode(ThreadState* state);
// Asks a state to stop at its next statement.
void StopThreadState(ThreadState* state);

int32_t SymbolTypeCode(const BiSymbol* symbol);

// Runs a procedure (kind 6 or 10) or code block (kind 8) to its end, breaks
// passed over: 0 done, 2 no code (nothing ran), 3 the run failed. The run's
// own result (0 or the error number) goes to *runResult when given. The
// thread, borrowed frame and parent state are ExecuteProcedure's; with
// resultWanted, a creation procedure starts from the word at the result.
int32_t RunProcedure(BiSymbol* procedure, void** arguments, void* result, int32_t* runResult,
                     ZiThread* thread = nullptr, CallFrame* borrowedFrame = nullptr,
                     ThreadState* parent = nullptr, bool resultWanted = false);

// A ZuMalloc copy of the message of the number without its argument
// placeholders; the caller frees it.
char* ErrorNumberText(int32_t number);
