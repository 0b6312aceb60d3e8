#include "interpreter/biframestack.h"

#include "foundation/zualloc.h"

namespace framestack {

namespace {

constexpr uint32_t kChunkBytes = 64 * 1024;

}  // namespace

// A chunk with room for need bytes on top of the current one: the spare
// chunk when it is large enough, else a new one.
FrameChunk* GrowFrameStack(ThreadState* state, uint64_t need) {
  FrameChunk* chunk = state->spareFrameChunk;
  if (chunk && static_cast<uint64_t>(chunk->end - ChunkData(chunk)) >= need) {
    state->spareFrameChunk = nullptr;
  } else {
    uint64_t bytes = kHeaderBytes + (need > kChunkBytes ? need : kChunkBytes);
    if (bytes + kSlackBytes > UINT32_MAX) return nullptr;
    void* block = ZuRawAlloc(static_cast<uint32_t>(bytes + kSlackBytes));
    if (!block) return nullptr;
    chunk = new (block) FrameChunk{};
    chunk->end = static_cast<uint8_t*>(block) + bytes;
  }
  chunk->previous = state->frameChunk;
  chunk->top = ChunkData(chunk);
  state->frameChunk = chunk;
  return chunk;
}

// Chunks left empty above the first go, one kept as the spare so that
// calls going to and fro across a chunk's end do not allocate each time.
void ShrinkFrameStack(ThreadState* state) {
  while (FrameChunk* chunk = state->frameChunk) {
    if (chunk->top != ChunkData(chunk) || !chunk->previous) break;
    state->frameChunk = chunk->previous;
    if (!state->spareFrameChunk) {
      state->spareFrameChunk = chunk;
    } else {
      ZuRawFree(chunk);
    }
  }
}

}  // namespace framestack

void FreeFrameStack(ThreadState* state) {
  for (FrameChunk* chunk = state->frameChunk; chunk;) {
    FrameChunk* below = chunk->previous;
    ZuRawFree(chunk);
    chunk = below;
  }
  ZuRawFree(state->spareFrameChunk);
  state->frameChunk = nullptr;
  state->spareFrameChunk = nullptr;
}
