/*
 * Keeps an argument's type alive through a containment reference and passes lifecycle events on to
 * it. The default computed value only tells whether the referenced argument was given.
 */
#include "broker/zynargument.h"

#include <cstring>

#include "broker/zyntype.h"
#include "foundation/zuclass.h"

ZynArgument::ZynArgument(ZuAtom* name, ZynType* type, uint32_t flags)
    : ZynBase(name, ZynKindArgument, flags), type_(type) {
  if (type_) Adopt(this, type_, ZynRefContainment);
}

ZuClassDescriptor* ZynArgument::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynArgument", &ZynBase::ClassDescriptor);
}

ZuClassDescriptor* ZynArgument::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynArgument::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynBase::HandleLifecycle(event, kind, deletions);
  // The kind must match the one taken in the constructor, because a release drops that count on
  // the type.
  if (passed != 0) PassOn(passed, type_, ZynRefContainment, deletions);
  return passed;
}

int32_t ZynArgument::ComputeValue(ZynType* referencedType, void* referencedValue, void* value) {
  const int32_t size = type_ ? type_->Size() : 0;
  // Without a type or size nothing is written; a 2-byte type gets FF FF, which is -1 when signed.
  if (size > 0) std::memset(value, referencedType && referencedValue ? 0xFF : 0, size);
  return 0;
}
