#pragma once
#include <cstdint>

#include "broker/zynbase.h"

class ZynClass;
class ZynException;

// Function flags.
inline constexpr uint32_t ZynFunctionMethod = 0x10;
inline constexpr uint32_t ZynFunctionVariadic = 0x20;
inline constexpr uint32_t ZynFunctionFixedImplementation = 0x40;  // resolved once per class
inline constexpr uint32_t ZynFunctionNoAfterCall = 0x100;
inline constexpr uint32_t ZynFunctionInvokesItself = 0x400;
inline constexpr uint32_t ZynFunctionOwnsReturn = 0x4000000;
inline constexpr uint32_t ZynFunctionReturnIntoBuffer = 0x10000000;

// A function of any object system, as the broker calls it: its argument
// lists, its implementation and the hooks around a call. Its type (Type)
// is its return type.
class ZynFunction : public ZynToplevel {
public:
  ZynFunction(ZuAtom* name, uint32_t flags);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Passes a release on to the link slot.
  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;

  // The arguments (ZynArgument), as a new holder.
  virtual ZynVector Arguments() = 0;
  // The second argument list, as a new holder.
  virtual ZynVector OtherArguments() = 0;
  // The entry to call for an instance of the class (both may be none);
  // the self pointer and call flags to call it with go to the outs.
  virtual void* GetImplementation(ZynClass* boundClass, void* instance, void** self,
                                  uint16_t* callFlags) = 0;
  // Runs after a native call; an exception or none.
  virtual ZynException* AfterCall(void* const* slots, uint32_t count, void* returnStorage) = 0;
  // Performs the call itself (function flag ZynFunctionInvokesItself).
  virtual ZynException* Invoke(void* entry, const uint32_t* codes, void* const* slots,
                               uint32_t count, uint16_t callFlags, uint32_t returnCode,
                               void* returnStorage) = 0;
  virtual void Finish(intptr_t first, intptr_t second, intptr_t third) = 0;

  // The class a method belongs to: its parent, or the parent's parent when
  // the parent is not a class; none for a function that is not a method.
  ZynClass* OwningClass() const;

  ZynBase* LinkSlot() const { return link_; }

private:
  ZynBase* link_ = nullptr;
};

// Whether two functions have one signature: the same object, or the same
// name, return type index, flags and, pairwise, arguments of the same name,
// type index and flags in both lists.
bool ZynFunctionEquals(ZynFunction* a, ZynFunction* b);
