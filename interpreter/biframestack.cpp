#include "interpreter/biframestack.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/zualloc.h"

struct FrameChunk {
  FrameChunk* previous;  // the chunk below, full up to its own top
  uint8_t* top;          // the next free byte
  uint8_t* end;
};

namespace {

constexpr uint32_t kChunkBytes = 64 * 1024;
constexpr uint32_t kAlign = 16;

constexpr uint64_t Aligned(uint64_t bytes) { return (bytes + kAlign - 1) & ~uint64_t{kAlign - 1}; }
constexpr uint64_t kHeaderBytes = Aligned(sizeof(FrameChunk));

uint8_t* ChunkData(FrameChunk* chunk) { return reinterpret_cast<uint8_t*>(chunk) + kHeaderBytes; }

// A chunk with room for need bytes on top of the current one: the spare
// chunk when it is large enough, else a new one.
FrameChunk* NewChunk(ThreadState* state, uint64_t need) {
  FrameChunk* chunk = state->spareFrameChunk;
  if (chunk && static_cast<uint64_t>(chunk->end - ChunkData(chunk)) >= need) {
    state->spareFrameChunk = nullptr;
  } else {
    uint64_t bytes = kHeaderBytes + (need > kChunkBytes ? need : kChunkBytes);
    if (bytes > UINT32_MAX) return nullptr;
    void* block = ZuRawAlloc(static_cast<uint32_t>(bytes));
    if (!block) return nullptr;
    chunk = new (block) FrameChunk{};
    chunk->end = static_cast<uint8_t*>(block) + bytes;
  }
  chunk->previous = state->frameChunk;
  chunk->top = ChunkData(chunk);
  state->frameChunk = chunk;
  return chunk;
}

// Zero-fills a new frame with plain word stores, unrolled: for so few bytes
// a string instruction (what a memset of them becomes) costs more than the
// call it serves.
template <size_t... kWord>
void ZeroWords(uint8_t* at, std::index_sequence<kWord...>) {
  static constexpr uint64_t kZero = 0;
  (std::memcpy(at + 8 * kWord, &kZero, 8), ...);
}

// The number temporaries are left as they are: a frame reads only those
// its statements wrote.
CallFrame* NewFrameAt(uint8_t* at) {
  constexpr size_t kCleared = offsetof(CallFrame, numberTemporaries);
  ZeroWords(at, std::make_index_sequence<kCleared / 8>{});
  static_assert(kCleared % 8 == 0);
  return std::launder(reinterpret_cast<CallFrame*>(at));
}

}  // namespace

CallFrame* PushFrame(ThreadState* state, uint32_t localsBytes) {
  uint64_t frameBytes = Aligned(sizeof(CallFrame));
  uint64_t need = frameBytes + Aligned(localsBytes);
  FrameChunk* chunk = state->frameChunk;
  if (!chunk || static_cast<uint64_t>(chunk->end - chunk->top) < need) {
    chunk = NewChunk(state, need);
    if (!chunk) return nullptr;
  }
  CallFrame* frame = NewFrameAt(chunk->top);
  frame->chunk = chunk;
  if (localsBytes > 0) {
    frame->locals = chunk->top + frameBytes;
    std::memset(frame->locals, 0, localsBytes);
  }
  chunk->top += need;
  return frame;
}

void PopFrame(ThreadState* state, CallFrame* frame) {
  frame->chunk->top = reinterpret_cast<uint8_t*>(frame);
  // Chunks left empty above the first go, one kept as the spare so that
  // calls going to and fro across a chunk's end do not allocate each time.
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
