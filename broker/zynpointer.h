#pragma once
#include <cstdint>

#include "broker/zyntype.h"

// A plain address of a value of the target type, which the pointer does
// not own. A pointer to "Void" is "GenericPointer".
class ZynPointer : public ZynType {
public:
  ZynPointer(ZuAtom* name, ZynType* target);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Pointers convert only from pointers of the same registry index.
  int32_t CanConvertFrom(ZynType*, uint32_t) override { return ZynConvertNever; }
  int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign, uint32_t flags,
                      intptr_t extra) override;
};

// The registry index that a pointer to "Void" takes.
inline constexpr int32_t ZynGenericPointerIndex = 22;
