#pragma once
#include "platform/recursive_mutex.h"

// A unit lock: the one critical section of a foundation component that owns
// shared state (allocator, strings, atoms, message catalog, class descriptors).
// Unit locks are static objects, constant-initialised, entered in the
// process-wide lock list at static initialisation and never destroyed, since
// code that runs during exit still allocates.
struct ZuLock {
  PlatformRecursiveMutex section;
  ZuLock* newer = nullptr;  // neighbours in the lock list
  ZuLock* older = nullptr;

  constexpr ZuLock() = default;
  ZuLock(const ZuLock&) = delete;
  ZuLock& operator=(const ZuLock&) = delete;

  void Enter() { section.Lock(); }
  void Leave() { section.Unlock(); }
};

// Links a lock in as the newest entry of the lock list.
void ZuRegisterLock(ZuLock* lock);
// Unlinks a lock from wherever it stands in the lock list.
void ZuUnregisterLock(ZuLock* lock);
// The newest registered lock, or NULL when the list is empty.
ZuLock* ZuNewestLock();

// Holds a unit lock for the length of a scope.
class ZuLockGuard {
public:
  explicit ZuLockGuard(ZuLock& lock) : lock_(lock) { lock_.Enter(); }
  ~ZuLockGuard() { lock_.Leave(); }
  ZuLockGuard(const ZuLockGuard&) = delete;
  ZuLockGuard& operator=(const ZuLockGuard&) = delete;

private:
  ZuLock& lock_;
};

// Registers a component's unit lock during static initialisation.
// Usage, at namespace scope of the owning component:
//   constinit ZuLock g_stringLock;
//   static ZuUnitLockRegistration g_stringLockInit(g_stringLock);
struct ZuUnitLockRegistration {
  explicit ZuUnitLockRegistration(ZuLock& lock) { ZuRegisterLock(&lock); }
};
