#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "foundation/zualloc.h"
#include "foundation/zurefcount.h"

// Bookkeeping of the shared text blocks of the narrow and wide strings: a
// 12-byte header and the text, with room for capacity units and 4 bytes more.

// Refuses a text whose length does not fit the blocks' int32 length.
inline int32_t ZuCheckedTextLength(size_t length) {
  if (length > INT32_MAX) throw std::bad_alloc();
  return static_cast<int32_t>(length);
}

// The text is a flexible array behind the header; these bytes past the
// capacity hold the terminator.
inline constexpr size_t ZuTextBlockSlack = 4;

template <class Block>
uint32_t ZuTextBlockBytes(size_t capacity) {
  constexpr size_t unit = sizeof(std::declval<Block&>().text[0]);
  constexpr size_t fixed = sizeof(Block) + ZuTextBlockSlack;
  if (capacity > (INT32_MAX - fixed) / unit) throw std::bad_alloc();
  return static_cast<uint32_t>(capacity * unit + fixed);
}

// A new block with one reference and the empty text.
template <class Block>
Block* ZuNewTextBlock(size_t capacity) {
  void* memory = ZuMalloc(ZuTextBlockBytes<Block>(capacity));
  if (!memory) throw std::bad_alloc();
  Block* block = new (memory) Block{};
  block->references.store(1, std::memory_order_relaxed);
  block->length = 0;
  block->capacity = static_cast<int32_t>(capacity);
  block->text[0] = 0;
  return block;
}

// Moves a block no other handle holds to a larger capacity.
template <class Block>
void ZuGrowTextBlock(Block*& block, size_t capacity) {
  void* memory = ZuRealloc(block, ZuTextBlockBytes<Block>(capacity));
  if (!memory) throw std::bad_alloc();
  block = static_cast<Block*>(memory);
  block->capacity = static_cast<int32_t>(capacity);
}

template <class Block>
void ZuRetainTextBlock(Block* block) {
  if (block) block->references.fetch_add(1, std::memory_order_relaxed);
}

// Drops one reference; the release that brings the count to 0 or below frees.
template <class Block>
void ZuReleaseTextBlock(Block* block) {
  if (block && !ZuRefCount::Release(&block->references)) ZuFree(block);
}

template <class Block>
bool ZuTextBlockShared(const Block* block) {
  return block && block->references.load(std::memory_order_acquire) > 1;
}
