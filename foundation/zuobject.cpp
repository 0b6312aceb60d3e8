/*
 * Answers questions about an object's class from its descriptor. Each test asks the virtual
 * GetClassDescriptor, so a derived class need only override that one for the inherited tests to
 * follow.
 */
#include "foundation/zuobject.h"

#include "foundation/zuclass.h"

ZuClassDescriptor* ZuObject::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZuObject", nullptr);
}

ZuClassDescriptor* ZuObject::GetClassDescriptor() const { return ClassDescriptor(); }

bool ZuObject::IsClass(const ZuClassDescriptor* descriptor) const {
  const ZuClassDescriptor* own = GetClassDescriptor();
  // Descriptors are compared by address; without the first test a NULL own descriptor would match
  // a NULL argument.
  return own && own == descriptor;
}

bool ZuObject::IsClassNamed(const char* name) const {
  const ZuClassDescriptor* own = GetClassDescriptor();
  return own && own->HasName(name);
}

bool ZuObject::IsA(const ZuClassDescriptor* descriptor) const {
  const ZuClassDescriptor* own = GetClassDescriptor();
  return own && own->DerivesFrom(descriptor);
}

bool ZuObject::IsANamed(const char* name) const {
  const ZuClassDescriptor* own = GetClassDescriptor();
  return own && own->DerivesFromNamed(name);
}
