/*
 * Keeps one descriptor slot for the class, which the static and the virtual accessor both answer
 * from.
 */
#include "foundation/zuerrorinfo.h"

#include "foundation/zuclass.h"

ZuClassDescriptor* ZuErrorInfo::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZuErrorInfo", &ZuObject::ClassDescriptor);
}

ZuClassDescriptor* ZuErrorInfo::GetClassDescriptor() const { return ClassDescriptor(); }
