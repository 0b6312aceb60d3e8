/*
 * Gives ZiLocation its runtime class descriptor, held in one function-local static behind both the
 * static and the virtual getter.
 */
#include "symbols/zilocation.h"

#include "foundation/zuclass.h"

ZuClassDescriptor* ZiLocation::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZiLocation", &ZuObject::ClassDescriptor);
}

ZuClassDescriptor* ZiLocation::GetClassDescriptor() const { return ClassDescriptor(); }
