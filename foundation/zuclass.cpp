/*
 * Builds class descriptors on demand and answers ancestry questions by walking the parent links. A
 * getter passes its own slot to ZuEnsureClassDescriptor, which builds the parent's descriptor
 * first, so a finished descriptor has its whole chain in place.
 */
#include "foundation/zuclass.h"

#include "foundation/zulock.h"

namespace {
// Guards the building of every class's descriptor; re-entrant, since a
// getter calls its parent's getter while it holds the lock.
constinit ZuLock g_classLock;
ZuUnitLockRegistration ZuClassLockInit(g_classLock);
}  // namespace

ZuClassDescriptor::ZuClassDescriptor(const char* name, ZuClassDescriptor* parent)
    : name_(name), parent_(parent) {}

bool ZuClassDescriptor::DerivesFrom(const ZuClassDescriptor* descriptor) const {
  // The walk starts at this class, so a class derives from itself.
  for (const ZuClassDescriptor* d = this; d; d = d->parent_)
    if (d == descriptor) return true;
  return false;
}

bool ZuClassDescriptor::DerivesFromNamed(const char* name) const {
  for (const ZuClassDescriptor* d = this; d; d = d->parent_)
    if (d->HasName(name)) return true;
  return false;
}

ZuClassDescriptor* ZuEnsureClassDescriptor(std::atomic<ZuClassDescriptor*>& slot,
                                           const char* name,
                                           ZuClassDescriptor* (*parent)()) {
  ZuClassDescriptor* descriptor = slot.load(std::memory_order_acquire);
  if (descriptor) return descriptor;
  ZuLockGuard guard(g_classLock);
  // Another thread may have filled the slot while this one waited for the lock.
  descriptor = slot.load(std::memory_order_relaxed);
  if (descriptor) return descriptor;
  ZuClassDescriptor* parentDescriptor = parent ? parent() : nullptr;
  if (parent && !parentDescriptor) return nullptr;
  descriptor = new ZuClassDescriptor(name, parentDescriptor);
  // Pairs with the acquire load above: a thread that sees the pointer without locking also sees
  // the finished descriptor.
  slot.store(descriptor, std::memory_order_release);
  return descriptor;
}
