#pragma once
#include <cstdint>

#include "broker/zyntype.h"

class ZynBroker;
class ZynClass;
class ZynTypedValue;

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
  // The class of an object-reference type; none for other types.
  static ZynClass* ClassOf(ZynType* type);

private:
  ZynClass* class_;
};

// Converts the instance that the source holds (an object reference of its
// class) into an instance of the target class of another object system:
// the native instance when the source is an exposure of one in the
// target's system, else a proxy (with reuse, one made before) that the
// target system's Exposure mixin makes; with cast, the result is cast to
// the target class. The result, not owned, goes to out. 1 on success, 0
// on failure.
int32_t ZynConvertObjectAcrossSystems(ZynBroker* broker, const ZynTypedValue& source,
                                      ZynClass* target, int32_t cast, ZynTypedValue* out,
                                      int32_t reuse, intptr_t word);

inline constexpr int32_t ZynObjectReferenceIndex = 23;
// The flags-word bit that an object-reference type copies from its class.
inline constexpr uint32_t ZynClassFlagCopiedToType = 0x400000;
