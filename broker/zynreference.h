#pragma once
#include <cstdint>

#include "broker/zyntype.h"

// The address of a target value that the reference owns, allocated through
// the reference's allocator.
class ZynReference : public ZynType {
public:
  // Without an allocator the broker's is used.
  ZynReference(ZuAtom* name, ZynType* target, const ZynAllocatorInfo* allocator);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int32_t CanConvertFrom(ZynType* source, uint32_t flags) override;
  // Converts into a pointee (the one it holds when assigning, else a new
  // one); a failure leaves a null reference.
  int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign, uint32_t flags,
                      intptr_t extra) override;
  void FreeValue(void* value, intptr_t extra) override;
  int32_t IsNull(void* value) override;
  // The target type and the pointee's address, not owned.
  ZynType* Unwrap(void* value, void** inner, int32_t* owned, ZynType* target,
                  intptr_t extra) override;

  ZynType* Target() const { return Referenced(); }
};

// Another name of a type: converts, frees and indexes as its target.
class ZynAlias : public ZynType {
public:
  ZynAlias(ZuAtom* name, ZynType* target);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int32_t CanConvertFrom(ZynType* source, uint32_t flags) override;
  int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign, uint32_t flags,
                      intptr_t extra) override;
  void FreeValue(void* value, intptr_t extra) override;
  int32_t RegistryIndex() override;

  ZynType* Target() const { return Referenced(); }
};

// The address of a function; copied only between pointers of one registry
// index. Without a function it is "GenericFunctionPointer".
class ZynFunctionPtr : public ZynType {
public:
  ZynFunctionPtr(ZuAtom* name, ZynBase* function);
  ~ZynFunctionPtr() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;
  // Also the same function.
  int32_t Equals(ZynType* other) override;
  int32_t CanConvertFrom(ZynType* source, uint32_t flags) override;
  int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign, uint32_t flags,
                      intptr_t extra) override;

  ZynBase* Function() const { return function_; }

private:
  ZynBase* function_;
};

inline constexpr int32_t ZynGenericFunctionPointerIndex = 24;
