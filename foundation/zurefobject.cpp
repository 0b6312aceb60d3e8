/*
 * Ends the life of counted objects: Release lowers the count and, once nothing is left, calls the
 * virtual Destroy, so a subclass can decide how it goes.
 */
#include "foundation/zurefobject.h"

#include "foundation/zuclass.h"
#include "foundation/zurefcount.h"

ZuClassDescriptor* ZuRefObject::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZuRefObject", &ZuObject::ClassDescriptor);
}

ZuClassDescriptor* ZuRefObject::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZuRefObject::Release() {
  const int32_t left = ZuRefCount::Drop(&references_);
  return left > 0 ? left : Destroy();
}

int32_t ZuRefObject::Destroy() {
  delete this;
  return 0;
}

int32_t ZuRefCounted::Release() {
  const int32_t left = ZuRefCount::Drop(&references_);
  return left > 0 ? left : Destroy();
}

int32_t ZuRefCounted::Destroy() {
  // No member may be touched after this.
  delete this;
  return 0;
}
