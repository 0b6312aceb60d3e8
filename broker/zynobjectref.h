#pragma once
#include <cstdint>

#include "broker/zyntype.h"

class ZynClass;

// An instance pointer of a class's object system; without a class it is
// "ObjectReference" and takes any instance.
class ZynObjectRef : public ZynType {
public:
  ZynObjectRef(ZuAtom* name, ZynClass* cls);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;
  // Also the same class.
  int32_t Equals(ZynType* other) override;
  int32_t CanConvertFrom(ZynType* source, uint32_t flags) override;
  // Casts the instance into the target class within one object system.
  int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign, uint32_t flags,
                      intptr_t extra) override;
  // Gives the instance back to its class.
  void FreeValue(void* value, intptr_t extra) override;
  int32_t IsNull(void* value) override;

  ZynClass* Class() const { return class_; }

private:
  ZynClass* class_;
};

inline constexpr int32_t ZynObjectReferenceIndex = 23;
// The flags-word bit that an object-reference type copies from its class.
inline constexpr uint32_t ZynClassFlagCopiedToType = 0x400000;
