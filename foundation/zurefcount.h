#pragma once
#include <atomic>
#include <cstdint>

// The two ways a shared count drops a reference. Every count changes
// atomically, since holders may live on different threads.
namespace ZuRefCount {

// Decrements the count; 1 while it is still 1 or more, else 0 (the caller
// then destroys the owner).
inline int Release(std::atomic<int32_t>* count) {
  return count->fetch_sub(1, std::memory_order_acq_rel) - 1 >= 1 ? 1 : 0;
}

// Drops a reference of an object that starts at count 0: a count above 0 is
// decremented and what is left returned; 0 (the count was 0 or below
// already, or has just reached 0) tells the caller to destroy the object.
inline int32_t Drop(std::atomic<int32_t>* count) {
  int32_t current = count->load(std::memory_order_acquire);
  while (current > 0) {
    if (count->compare_exchange_weak(current, current - 1, std::memory_order_acq_rel))
      return current - 1;
  }
  return 0;
}

}  // namespace ZuRefCount
