#include "interpreter/biframestack.h"

#include <cstdlib>

#include "interpreter/bistackreserve.h"

namespace framestack {

namespace {

constexpr uint32_t kChunkBytes = 64 * 1024;

}  // namespace

// A chunk with room for need bytes on top of the current one: a kept one
// when it is large enough, else a new one.
FrameChunk* GrowFrameStack(ThreadState* state, uint64_t need) {
  FrameChunk* chunk = stackreserve::TakeFrameChunk(need);
  if (!chunk) {
    uint64_t bytes = kHeaderBytes + (need > kChunkBytes ? need : kChunkBytes);
    // On a page of its own: the frames of a program's first calls then lie
    // at the same places within their pages whatever else it allocated,
    // and the evaluation loop keeps its native frame clear of them
    // (bievprim.cpp).
    const uint64_t pages = (bytes + kSlackBytes + kFramePageBytes - 1) & ~(kFramePageBytes - 1);
    if (pages > UINT32_MAX) return nullptr;
    void* block = std::aligned_alloc(kFramePageBytes, pages);
    if (!block) return nullptr;
    chunk = new (block) FrameChunk{};
    chunk->end = static_cast<uint8_t*>(block) + bytes;
  }
  chunk->previous = state->frameChunk;
  chunk->top = ChunkData(chunk);
  state->frameChunk = chunk;
  return chunk;
}

// Chunks left empty above the first are given back to the reserve, so that
// calls going to and fro across a chunk's end do not allocate each time.
void ShrinkFrameStack(ThreadState* state) {
  while (FrameChunk* chunk = state->frameChunk) {
    if (chunk->top != ChunkData(chunk) || !chunk->previous) break;
    state->frameChunk = chunk->previous;
    stackreserve::GiveBackFrameChunk(chunk);
  }
}

}  // namespace framestack

void FreeFrameStack(ThreadState* state) {
  for (FrameChunk* chunk = state->frameChunk; chunk;) {
    FrameChunk* below = chunk->previous;
    stackreserve::GiveBackFrameChunk(chunk);
    chunk = below;
  }
  state->frameChunk = nullptr;
}
