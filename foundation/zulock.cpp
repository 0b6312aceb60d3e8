#include "foundation/zulock.h"

namespace {
// The list's own critical section; constant-initialised, so the first
// registration finds it ready, and never deleted.
constinit PlatformRecursiveMutex g_listSection;
ZuLock* g_newest = nullptr;
}  // namespace

void ZuRegisterLock(ZuLock* lock) {
  g_listSection.Lock();
  lock->newer = nullptr;
  lock->older = g_newest;
  if (g_newest) g_newest->newer = lock;
  g_newest = lock;
  g_listSection.Unlock();
}

void ZuUnregisterLock(ZuLock* lock) {
  g_listSection.Lock();
  if (lock->newer) lock->newer->older = lock->older;
  if (lock->older) lock->older->newer = lock->newer;
  if (g_newest == lock) g_newest = lock->older;
  lock->newer = lock->older = nullptr;
  g_listSection.Unlock();
}

ZuLock* ZuNewestLock() {
  g_listSection.Lock();
  ZuLock* newest = g_newest;
  g_listSection.Unlock();
  return newest;
}
