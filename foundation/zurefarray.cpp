/*
 * Keeps shared blocks apart on write: copying a handle only raises the block's count, while SetAt
 * goes through Reserve, which leaves the handle with a block no other handle holds before a slot
 * changes. Element counts move only when a slot is stored into, a block is duplicated or its last
 * handle goes. GetAt hands out the element without taking a reference.
 */
#include "foundation/zurefarray.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/zualloc.h"
#include "foundation/zurefcount.h"

namespace {

void ReleaseBlock(ZuRefArrayBlock* block) {
  if (!block || ZuRefCount::Drop(&block->references) > 0) return;
  for (int32_t i = 0; i < block->count; ++i)
    if (block->items[i]) block->items[i]->Release();
  ZuFree(block->items);
  block->~ZuRefArrayBlock();
  ZuFree(block);
}

// An element array of capacity slots, or NULL when memory runs out.
ZuRefCounted** NewItems(int32_t capacity) {
  // The byte size has to fit in 32 bits: with 8-byte pointers 536870911 slots pass and 536870912
  // do not.
  if (static_cast<uint64_t>(capacity) * sizeof(ZuRefCounted*) > UINT32_MAX) return nullptr;
  return static_cast<ZuRefCounted**>(ZuMalloc(capacity * sizeof(ZuRefCounted*)));
}

}  // namespace

ZuRefArray::ZuRefArray(const ZuRefArray& other) : block_(other.block_) {
  if (block_) block_->references.fetch_add(1, std::memory_order_relaxed);
}

ZuRefArray& ZuRefArray::operator=(const ZuRefArray& other) {
  if (block_ != other.block_) {
    if (other.block_) other.block_->references.fetch_add(1, std::memory_order_relaxed);
    ReleaseBlock(block_);
    block_ = other.block_;
  }
  return *this;
}

void ZuRefArray::Release() {
  ReleaseBlock(block_);
  block_ = nullptr;
}

ZuRefCounted* ZuRefArray::GetAt(int32_t i) const {
  if (!block_ || i < 0 || i >= block_->count) return nullptr;
  return block_->items[i];
}

int ZuRefArray::Reserve(int32_t n) {
  const bool own = block_ && block_->references.load(std::memory_order_acquire) == 1;
  if (own && block_->capacity >= n) return 1;
  if (own) {
    if (static_cast<uint64_t>(n) * sizeof(ZuRefCounted*) > UINT32_MAX) return 0;
    void* items = ZuRealloc(block_->items, n * sizeof(ZuRefCounted*));
    if (!items) return 0;
    block_->items = static_cast<ZuRefCounted**>(items);
    // Slots past the count stay NULL, because a store beyond the end exposes them: with count 2,
    // SetAt(5, p) makes slots 2 to 4 readable.
    std::fill(block_->items + block_->capacity, block_->items + n, nullptr);
    block_->capacity = n;
    return 1;
  }

  // No block, or a shared one: copy the elements into a block of our own.
  const int32_t count = Count();
  const int32_t capacity = std::max(n, count);
  void* memory = ZuMalloc(sizeof(ZuRefArrayBlock));
  ZuRefCounted** items = NewItems(capacity);
  if (!memory || (!items && capacity > 0)) {
    ZuFree(memory);
    ZuFree(items);
    return 0;
  }
  std::fill(items, items + capacity, nullptr);
  for (int32_t i = 0; i < count; ++i) {
    items[i] = block_->items[i];
    if (items[i]) items[i]->AddRef();
  }
  auto* block = new (memory) ZuRefArrayBlock{{1}, count, capacity, items};
  // Another handle may have let go meanwhile, making this the last release of the old block; the
  // elements survive through the references just taken.
  ReleaseBlock(block_);
  block_ = block;
  return 1;
}

int ZuRefArray::SetAt(int32_t i, ZuRefCounted* element) {
  if (i < 0 || i == INT32_MAX || !Reserve(i + 1)) return 0;
  // Taken before the old element is released, so storing the element a slot already holds cannot
  // destroy it.
  if (element) element->AddRef();
  if (block_->count < i + 1) block_->count = i + 1;
  // Store before releasing, so the old element's destruction never sees
  // this slot still pointing at it.
  ZuRefCounted* old = block_->items[i];
  block_->items[i] = element;
  if (old) old->Release();
  return 1;
}
