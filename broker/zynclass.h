#pragma once
#include <cstdint>

#include "broker/zynbase.h"

class ZynObjectRef;

// A class of an object system: its instances are native pointers of that
// system, which object references hold. By default an instance and each of
// its base parts are the same pointer.
class ZynClass : public ZynToplevel {
public:
  ZynClass(ZuAtom* name, uint32_t flags);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // The object-reference type of the class, made on first use; no
  // reference added.
  ZynType* Type() override;
  // Passes a lifecycle event on to the object-reference type.
  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;

  // The direct base classes; none here.
  virtual ZynVector Bases() { return ZynVector(false); }
  // An object reference takes or gives back its hold on an instance.
  virtual void AcquireInstance(void*) {}
  // -1: nothing released.
  virtual int32_t ReleaseInstance(void*) { return -1; }
  // Whether the class is this one or derives from it through its bases.
  virtual int32_t DerivesFrom(ZynClass* other);
  // The instance of the source class as an instance of this class, or
  // null. Here the same pointer when one class derives from the other.
  virtual void* Cast(ZynClass* source, void* instance, int32_t flag, intptr_t word);

private:
  ZynObjectRef* type_ = nullptr;
};
