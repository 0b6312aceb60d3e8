#pragma once
#include <pthread.h>

// A recursive mutex that is constant-initialised, so it can be used by code
// that runs during static initialisation and after static destruction.
// It is never destroyed.
class PlatformRecursiveMutex {
public:
  constexpr PlatformRecursiveMutex() = default;
  PlatformRecursiveMutex(const PlatformRecursiveMutex&) = delete;
  PlatformRecursiveMutex& operator=(const PlatformRecursiveMutex&) = delete;

  void Lock() { pthread_mutex_lock(&mutex_); }
  void Unlock() { pthread_mutex_unlock(&mutex_); }

private:
  pthread_mutex_t mutex_ = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};
