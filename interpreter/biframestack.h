#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "interpreter/bithread.h"

// The frames and locals blocks of the procedures a state enters, carved in
// call order from chunks the state owns (a stack that grows a chunk at a
// time), never from the shared allocator. Frames leave in the reverse order
// of their entry, so freeing one gives back its space and all above it.
// Carving and giving back are inline: every call and return does them.

struct FrameChunk {
  FrameChunk* previous;  // the chunk below, full up to its own top
  uint8_t* top;          // the next free byte
  uint8_t* end;
};

namespace framestack {

inline constexpr uint32_t kAlign = 16;
inline constexpr uint64_t kFramePageBytes = 4096;  // chunks start on a page of this size
constexpr uint64_t Aligned(uint64_t bytes) { return (bytes + kAlign - 1) & ~uint64_t{kAlign - 1}; }
inline constexpr uint64_t kHeaderBytes = Aligned(sizeof(FrameChunk));
inline constexpr uint64_t kFrameBytes = Aligned(sizeof(CallFrame));
// What a frame with a locals block of that many bytes takes of a chunk.
constexpr uint64_t FrameRoom(uint32_t localsBytes) { return kFrameBytes + Aligned(localsBytes); }
// Bytes each chunk keeps past its end, so that a small locals block can be
// zeroed by two fixed stores that may pass its own end.
inline constexpr uint64_t kSlackBytes = 32;

inline uint8_t* ChunkData(FrameChunk* chunk) { return reinterpret_cast<uint8_t*>(chunk) + kHeaderBytes; }

// Zero-fills with plain 16-byte stores, unrolled, and one 8-byte store for
// an odd word: for so few bytes a string instruction (what a memset of them
// becomes) costs more than the call it serves.
template <size_t kBytes, size_t... kPair>
void ZeroWords(uint8_t* at, std::index_sequence<kPair...>) {
  static constexpr uint8_t kZero[16] = {};
  (std::memcpy(at + 16 * kPair, kZero, 16), ...);
  if constexpr (kBytes % 16 != 0) std::memcpy(at + kBytes - 8, kZero, 8);
}

// A zero-filled frame. The number temporaries are left as they are: a
// frame reads only those its statements wrote.
inline CallFrame* NewFrameAt(uint8_t* at) {
  constexpr size_t kCleared = offsetof(CallFrame, numberTemporaries);
  static_assert(kCleared % 8 == 0);
  ZeroWords<kCleared>(at, std::make_index_sequence<kCleared / 16>{});
  return std::launder(reinterpret_cast<CallFrame*>(at));
}

// Zero-fills a locals block (a multiple of 16 bytes): up to 128 bytes by
// 16-byte stores in line (a loop would become a string instruction, slow
// to start for so few bytes).
inline void ZeroLocals(uint8_t* at, uint64_t bytes) {
  static constexpr uint8_t kZero[16] = {};
  switch (bytes / 16) {
    case 8: std::memcpy(at + 112, kZero, 16); [[fallthrough]];
    case 7: std::memcpy(at + 96, kZero, 16); [[fallthrough]];
    case 6: std::memcpy(at + 80, kZero, 16); [[fallthrough]];
    case 5: std::memcpy(at + 64, kZero, 16); [[fallthrough]];
    case 4: std::memcpy(at + 48, kZero, 16); [[fallthrough]];
    case 3: std::memcpy(at + 32, kZero, 16); [[fallthrough]];
    case 2: std::memcpy(at + 16, kZero, 16); [[fallthrough]];
    case 1: std::memcpy(at, kZero, 16); [[fallthrough]];
    case 0: return;
    default: std::memset(at, 0, bytes);
  }
}

// The frame's chunk when the current one has no room: NULL when none can be had.
FrameChunk* GrowFrameStack(ThreadState* state, uint64_t need);
// Drops chunks PopFrame left empty.
void ShrinkFrameStack(ThreadState* state);

}  // namespace framestack

// Room for a frame with a zero-filled locals block after it, the frame's
// own bytes left as they are: the frame's address, with its chunk and its
// locals block; NULL when no chunk can be had.
struct CarvedFrame {
  uint8_t* at;
  FrameChunk* chunk;
  uint8_t* locals;
};

// By the room the frame takes with its block (FrameRoom), which may be
// empty.
[[gnu::always_inline]] inline CarvedFrame CarveFrameRoom(ThreadState* state, uint64_t need) {
  using namespace framestack;
  FrameChunk* chunk = state->frameChunk;
  if (!chunk || static_cast<uint64_t>(chunk->end - chunk->top) < need) [[unlikely]] {
    chunk = GrowFrameStack(state, need);
    if (!chunk) return {nullptr, nullptr, nullptr};
  }
  uint8_t* at = chunk->top;
  uint8_t* const locals = at + kFrameBytes;
  // Most blocks are small: two stores whatever their size, the chunk's
  // slack taking what passes the block.
  static_assert(kSlackBytes >= 32);
  if (need <= kFrameBytes + 32) {
    static constexpr uint8_t kZero[16] = {};
    std::memcpy(locals, kZero, 16);
    std::memcpy(locals + 16, kZero, 16);
  } else {
    ZeroLocals(locals, need - kFrameBytes);
  }
  chunk->top = at + need;
  return {at, chunk, locals};
}

// By the size of its locals block, NULL for none.
[[gnu::always_inline]] inline CarvedFrame CarveFrame(ThreadState* state, uint32_t localsBytes) {
  CarvedFrame carved = CarveFrameRoom(state, framestack::FrameRoom(localsBytes));
  if (!localsBytes) carved.locals = nullptr;
  return carved;
}

// A new frame, zero-filled, with a zero-filled locals block of that many
// bytes after it (locals NULL for 0); NULL when no chunk can be had.
inline CallFrame* PushFrame(ThreadState* state, uint32_t localsBytes) {
  const CarvedFrame carved = CarveFrame(state, localsBytes);
  if (!carved.at) return nullptr;
  CallFrame* frame = framestack::NewFrameAt(carved.at);
  frame->chunk = carved.chunk;
  frame->locals = carved.locals;
  return frame;
}

// Gives back a frame PushFrame made, with its locals block.
inline void PopFrame(ThreadState* state, CallFrame* frame) {
  FrameChunk* chunk = frame->chunk;
  chunk->top = reinterpret_cast<uint8_t*>(frame);
  if (chunk->top == framestack::ChunkData(chunk) && chunk->previous) framestack::ShrinkFrameStack(state);
}

// Frees the state's chunks once its frames are gone.
void FreeFrameStack(ThreadState* state);
