#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/zurefobject.h"

// The shared part of a ZuRefArray.
struct ZuRefArrayBlock {
  std::atomic<int32_t> references;
  int32_t count;
  int32_t capacity;
  ZuRefCounted** items;  // ZuMalloc block; NULL in empty slots
};

// A copy-on-write array of reference-counted objects: it holds one reference
// on every element it stores. Copies of a handle share the block until one
// of them writes, which first makes the block its own. All counts change
// atomically.
class ZuRefArray {
public:
  ZuRefArray() = default;
  ZuRefArray(const ZuRefArray& other);
  ZuRefArray& operator=(const ZuRefArray& other);
  ~ZuRefArray() { Release(); }

  // Drops the handle's reference on the block; the last one releases every
  // element and frees the block. The handle becomes empty.
  void Release();
  // Makes the block the handle's own, with room for n elements. 0 when
  // memory runs out: the handle then keeps its old block.
  int Reserve(int32_t n);
  // Stores the element (or NULL) at i with a new reference, raising the
  // count to i + 1 when smaller, and releases the element that was there.
  // 0 for a negative i or when no block could be had, else 1.
  int SetAt(int32_t i, ZuRefCounted* element);

  int32_t Count() const { return block_ ? block_->count : 0; }
  // The element at i; NULL when i is not below the count.
  ZuRefCounted* GetAt(int32_t i) const;

private:
  ZuRefArrayBlock* block_ = nullptr;
};
