/*
 * Keeps a few value stacks and frame chunks per OS thread for reuse and goes to malloc or free
 * when its store is empty or full. Both stores work last in, first out, and being thread-local
 * they need no lock. Blocks change hands as they are, with their old contents.
 */
#include "interpreter/bistackreserve.h"

#include <cstdlib>

#include "interpreter/biframestack.h"

namespace stackreserve {

namespace {

constexpr int kKeptValueStacks = 4;
constexpr int kKeptFrameChunks = 16;

struct Reserve {
  ValueCell* valueStacks[kKeptValueStacks] = {};
  int valueStackCount = 0;
  FrameChunk* frameChunks = nullptr;  // linked by previous
  int frameChunkCount = 0;

  ~Reserve() {
    while (valueStackCount > 0) std::free(valueStacks[--valueStackCount]);
    // The link is read before the chunk that holds it is freed.
    while (FrameChunk* chunk = frameChunks) {
      frameChunks = chunk->previous;
      std::free(chunk);
    }
  }
};

thread_local Reserve t_reserve;

}  // namespace

ValueCell* TakeValueStack() {
  Reserve& reserve = t_reserve;
  if (reserve.valueStackCount > 0) return reserve.valueStacks[--reserve.valueStackCount];
  // The cells are not cleared, so nothing may be read from them before it is written.
  return static_cast<ValueCell*>(std::malloc(kValueStackCells * sizeof(ValueCell)));
}

void GiveBackValueStack(ValueCell* base) {
  if (!base) return;
  Reserve& reserve = t_reserve;
  if (reserve.valueStackCount < kKeptValueStacks) {
    reserve.valueStacks[reserve.valueStackCount++] = base;
  } else {
    std::free(base);
  }
}

FrameChunk* TakeFrameChunk(uint64_t room) {
  Reserve& reserve = t_reserve;
  FrameChunk* chunk = reserve.frameChunks;
  // The newest chunk alone is measured; if it is too small it stays in the reserve.
  if (!chunk || static_cast<uint64_t>(chunk->end - framestack::ChunkData(chunk)) < room) return nullptr;
  reserve.frameChunks = chunk->previous;
  --reserve.frameChunkCount;
  return chunk;
}

void GiveBackFrameChunk(FrameChunk* chunk) {
  Reserve& reserve = t_reserve;
  if (reserve.frameChunkCount < kKeptFrameChunks) {
    // This overwrites the chunk's own link, so the chunk must already be out of its state's chain.
    chunk->previous = reserve.frameChunks;
    reserve.frameChunks = chunk;
    ++reserve.frameChunkCount;
  } else {
    std::free(chunk);
  }
}

}  // namespace stackreserve
