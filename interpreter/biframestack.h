#pragma once
#include <cstdint>

#include "interpreter/bithread.h"

// The frames and locals blocks of the procedures a state enters, carved in
// call order from chunks the state owns (a stack that grows a chunk at a
// time), never from the shared allocator. Frames leave in the reverse order
// of their entry, so freeing one gives back its space and all above it.

// A new frame, zero-filled, with a zero-filled locals block of that many
// bytes after it (locals NULL for 0); NULL when no chunk can be had.
CallFrame* PushFrame(ThreadState* state, uint32_t localsBytes);
// Gives back a frame PushFrame made, with its locals block.
void PopFrame(ThreadState* state, CallFrame* frame);
// Frees the state's chunks once its frames are gone.
void FreeFrameStack(ThreadState* state);
