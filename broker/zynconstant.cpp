/*
 * Keeps a small value inside a typed value, together with its adopted type, to which it passes
 * releases on.
 */
#include "broker/zynconstant.h"

#include <cstring>

#include "broker/zyntype.h"
#include "foundation/zuclass.h"

ZynConstant::ZynConstant(ZuAtom* name, ZynType* type, const void* value)
    : ZynToplevel(name, ZynKindConstant, 0), type_(type) {
  if (type_) Adopt(this, type_, ZynRefContainment);
  // The record gets its type first, since the copy below goes into the storage it then reports.
  value_.Set(0, type_, false, false);
  if (Fits(type_) && value && value_.Value())
    std::memcpy(value_.Value(), value, static_cast<size_t>(type_->Size()));
}

ZuClassDescriptor* ZynConstant::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynConstant", &ZynToplevel::ClassDescriptor);
}

ZuClassDescriptor* ZynConstant::GetClassDescriptor() const { return ClassDescriptor(); }

bool ZynConstant::Fits(ZynType* type) {
  // With 8-byte words a size of 8 fits and 16 does not. Testing for a positive size first keeps a
  // negative one out of the unsigned cast.
  return type && type->Size() > 0 && static_cast<size_t>(type->Size()) <= sizeof(intptr_t);
}

int32_t ZynConstant::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynToplevel::HandleLifecycle(event, kind, deletions);
  if (passed != 0) PassOn(passed, type_, ZynRefContainment, deletions);
  return passed;
}
