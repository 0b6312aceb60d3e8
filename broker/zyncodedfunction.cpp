/*
 * Describes a function backed by a native entry point and hands that entry out with its call
 * flags. The return type and the arguments are adopted with containment references as they come
 * in, and releases are passed on to them with the same reference kind.
 */
#include "broker/zyncodedfunction.h"

#include "broker/zynargument.h"
#include "broker/zynclass.h"
#include "broker/zyntype.h"
#include "foundation/zuclass.h"
#include "broker/zyntyperegistry.h"

namespace {
constexpr uint32_t kHiddenSelf = ZynArgHidden | ZynArgSelf;
}

ZynCodedFunction::ZynCodedFunction(ZuAtom* name, ZynType* returnType, bool isMethod,
                                   bool hiddenSelf, uint32_t flags, void* entry,
                                   uint16_t callFlags)
    : ZynFunction(name, isMethod ? flags | ZynFunctionMethod : flags & ~ZynFunctionMethod),
      entry_(entry),
      callFlags_(callFlags) {
  // Runs while the argument list is still empty, so self takes index 0 and arguments added later
  // start at 1. Without isMethod, hiddenSelf has no effect.
  if (isMethod && hiddenSelf)
    AddArgument(new ZynArgument(ZuIntern(""), ZynBuiltInType(ZynIndexObjectReference), kHiddenSelf));
  if (returnType) {
    returnType_ = returnType;
    Adopt(this, returnType_, ZynRefContainment);
  }
}

ZuClassDescriptor* ZynCodedFunction::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynCodedFunction", &ZynFunction::ClassDescriptor);
}

ZuClassDescriptor* ZynCodedFunction::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynCodedFunction::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynFunction::HandleLifecycle(event, kind, deletions);
  // Zero from the base means there is nothing to pass on.
  if (passed == 0) return 0;
  PassOn(passed, returnType_, ZynRefContainment, deletions);
  for (int32_t i = 0; i < arguments_.Count(); ++i)
    PassOn(passed, arguments_.At(i), ZynRefContainment, deletions);
  for (int32_t i = 0; i < otherArguments_.Count(); ++i)
    PassOn(passed, otherArguments_.At(i), ZynRefContainment, deletions);
  return passed;
}

void* ZynCodedFunction::GetImplementation(ZynClass* boundClass, void* instance, void** self,
                                          uint16_t* callFlags) {
  if (boundClass && instance && (Flags() & ZynFunctionMethod)) {
    ZynClass* own = OwningClass();
    // With equal classes or no owning class, the instance goes out unchanged.
    if (own && own != boundClass) instance = boundClass->CastTo(own, instance, 0);
  }
  if (self) *self = instance;
  if (callFlags) *callFlags = callFlags_;
  return entry_;
}

int32_t ZynCodedFunction::AddArgument(ZynArgument* argument) {
  const int32_t index = arguments_.Append(argument);
  // Adopted only once stored: after a negative index the argument is not adopted.
  if (index >= 0) Adopt(this, argument, ZynRefContainment);
  return index;
}
