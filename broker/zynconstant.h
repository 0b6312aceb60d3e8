#pragma once
#include <cstdint>

#include "broker/zynbase.h"
#include "broker/zyntypedvalue.h"

// A named constant: a type and a value of that type that fits in the
// value word of a typed value (numbers, characters, pointers).
class ZynConstant : public ZynToplevel {
public:
  // Adopts the type and copies the type's size of bytes from the value.
  ZynConstant(ZuAtom* name, ZynType* type, const void* value);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Whether a value of the type fits a constant.
  static bool Fits(ZynType* type);

  // The constant's type, no reference added.
  ZynType* Type() override { return type_; }
  // Passes a release on to the type.
  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;

  // The value, held in the typed value's record.
  ZynTypedValue& Value() { return value_; }

private:
  ZynType* type_;
  ZynTypedValue value_;
};
