#include <pthread.h>

#include <cstddef>
#include <cstdint>

#include "interpreter/bithread.h"

// The native stack guard of built-in and general calls and of every nested
// run, over the thread's real stack bounds. The margins leave room for the C++ frames of a nested
// run and of the error report that follows an overflow.

namespace {

constexpr uintptr_t kMargin = 128 * 1024;
constexpr uintptr_t kMarginAfterOverflow = 32 * 1024;

// The lowest address of the calling thread's stack, 0 when unknown.
uintptr_t StackLimit() {
  thread_local uintptr_t limit = [] {
    uintptr_t low = 0;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return low;
    void* address = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &address, &size) == 0)
      low = reinterpret_cast<uintptr_t>(address);
    pthread_attr_destroy(&attributes);
    return low;
  }();
  return limit;
}

}  // namespace

bool CheckNativeStack(bool afterFirstOverflow) {
  uintptr_t limit = StackLimit();
  if (limit == 0) return false;
  auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  uintptr_t margin = afterFirstOverflow ? kMarginAfterOverflow : kMargin;
  return here < limit + margin;
}
