#pragma once
#include <cstdint>

#include "interpreter/bithread.h"

struct FrameChunk;

// Blocks the stacks of thread states are made of, kept when they are given
// back for the next state the same OS thread makes. A destructor, an event
// handler or a callback from native code each runs in a state of its own;
// without this each would have a value stack mapped and unmapped, and a
// frame chunk allocated and touched afresh. A few blocks are kept, the
// rest freed; what is kept is freed when the OS thread ends. The blocks come
// from the system heap, not the allocator, whose count of live blocks they
// would otherwise stay in.
namespace stackreserve {

// A value stack of kValueStackCells cells, kept or new; NULL when no memory.
ValueCell* TakeValueStack();
void GiveBackValueStack(ValueCell* base);

// A kept frame chunk with at least that many bytes of room; NULL when none.
FrameChunk* TakeFrameChunk(uint64_t room);
void GiveBackFrameChunk(FrameChunk* chunk);

}  // namespace stackreserve
