#pragma once
#include <cstdint>

#include "broker/zynfunction.h"

class ZynArgument;
class ZynType;

// A function implemented by a native entry point of this system, called
// with its call flags.
class ZynCodedFunction : public ZynFunction {
public:
  // A method (isMethod) with hiddenSelf gets a first, hidden self argument
  // of the object-reference type, named "". The return type (none: no
  // result) is adopted.
  ZynCodedFunction(ZuAtom* name, ZynType* returnType, bool isMethod, bool hiddenSelf,
                   uint32_t flags, void* entry, uint16_t callFlags);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // The return type, no reference added.
  ZynType* Type() override { return returnType_; }
  // Passes a release on to the return type and every argument.
  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;

  ZynVector Arguments() override { return ZynVector(arguments_, false); }
  ZynVector OtherArguments() override { return ZynVector(otherArguments_, false); }
  // The entry and call flags; for a method called on an instance of
  // another class, the instance cast to the method's class.
  void* GetImplementation(ZynClass* boundClass, void* instance, void** self,
                          uint16_t* callFlags) override;
  ZynException* AfterCall(void* const*, uint32_t, void*) override { return nullptr; }
  ZynException* Invoke(void*, const uint32_t*, void* const*, uint32_t, uint16_t, uint32_t,
                       void*) override {
    return nullptr;
  }
  void Finish(intptr_t, intptr_t, intptr_t) override {}

  // Appends the argument, which the function adopts; its index.
  int32_t AddArgument(ZynArgument* argument);

private:
  void* entry_;
  uint16_t callFlags_;
  ZynType* returnType_ = nullptr;
  ZynVector arguments_{false};
  ZynVector otherArguments_{false};
};
