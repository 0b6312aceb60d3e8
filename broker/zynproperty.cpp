/*
 * Holds a property's type and accessors as adopted parts. The constructor takes them over with
 * containment references, HandleLifecycle passes events on along the same kind of reference, and
 * Getter and Setter hand out further references that the caller must give back.
 */
#include "broker/zynproperty.h"

#include "broker/zynfunction.h"
#include "broker/zyntype.h"
#include "foundation/zuclass.h"

ZynCodedProperty::ZynCodedProperty(ZuAtom* name, ZynType* type, ZynFunction* getter,
                                   ZynFunction* setter, uint32_t flags)
    : ZynToplevel(name, ZynKindProperty, flags), type_(type), getter_(getter), setter_(setter) {
  // The casts give the list one element type, as the type and the accessors are different
  // pointers.
  for (ZynBase* held : {static_cast<ZynBase*>(type_), static_cast<ZynBase*>(getter_),
                        static_cast<ZynBase*>(setter_)})
    if (held) Adopt(this, held, ZynRefContainment);
}

ZuClassDescriptor* ZynCodedProperty::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynCodedProperty", &ZynToplevel::ClassDescriptor);
}

ZuClassDescriptor* ZynCodedProperty::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynCodedProperty::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynToplevel::HandleLifecycle(event, kind, deletions);
  // A zero from the base means there is nothing to pass on, so the parts are left untouched.
  if (passed == 0) return 0;
  PassOn(passed, type_, ZynRefContainment, deletions);
  PassOn(passed, getter_, ZynRefContainment, deletions);
  PassOn(passed, setter_, ZynRefContainment, deletions);
  return passed;
}

ZynFunction* ZynCodedProperty::Getter() {
  if (getter_) getter_->AddRef();
  return getter_;
}

ZynFunction* ZynCodedProperty::Setter() {
  if (setter_) setter_->AddRef();
  return setter_;
}
