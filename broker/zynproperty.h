#pragma once
#include <cstdint>

#include "broker/zynbase.h"

class ZynFunction;

// A property of a class: its type and the functions that read and write
// it. The getter and the setter are methods whose parent is the property,
// so their class is the property's parent.
class ZynCodedProperty : public ZynToplevel {
public:
  // Adopts the type and the accessors (each may be none).
  ZynCodedProperty(ZuAtom* name, ZynType* type, ZynFunction* getter, ZynFunction* setter,
                   uint32_t flags);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // The property's type, no reference added.
  ZynType* Type() override { return type_; }
  // Passes a release on to the type and the accessors.
  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;

  // The accessors, each with a new use reference, or none.
  virtual ZynFunction* Getter();
  virtual ZynFunction* Setter();

private:
  ZynType* type_;
  ZynFunction* getter_;
  ZynFunction* setter_;
};
