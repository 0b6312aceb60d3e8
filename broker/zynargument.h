#pragma once
#include <cstdint>

#include "broker/zynbase.h"
#include "broker/zyntypedvalue.h"

// Passing flags of an argument; a caller's flags for its sources use the
// same bits.
inline constexpr uint32_t ZynArgSelf = 0x1;             // receives the address of the self pointer
inline constexpr uint32_t ZynArgWithoutValue = 0x2;     // a hidden argument that gets a null slot
inline constexpr uint32_t ZynArgStaticValue = 0x4;      // has a static typed value
inline constexpr uint32_t ZynArgCopyMark = 0x8;         // asks for the decision table over the plain pass
inline constexpr uint32_t ZynArgOut = 0x20;             // out
inline constexpr uint32_t ZynArgByReference = 0x40;     // by reference (when not out)
inline constexpr uint32_t ZynArgComputed = 0x80;        // its value is computed by the argument
inline constexpr uint32_t ZynArgHidden = 0x1000000;     // consumes no source; a hidden source is skipped
inline constexpr uint32_t ZynArgViaPointer = 0x2000000; // the slot address itself is passed
inline constexpr uint32_t ZynArgOwnership = 0x4000000;  // the value's ownership passes with it
inline constexpr uint32_t ZynArgResult = 0x8000000;     // the caller's result destination
inline constexpr uint32_t ZynArgReturn = 0x10000000;    // the implementation's return slot

// One argument of a function: its name, type, passing flags and, for an
// argument with a static or computed value, a typed value.
class ZynArgument : public ZynBase {
public:
  // Adopts the type (it becomes the argument's child unless it has a
  // parent or is shared).
  ZynArgument(ZuAtom* name, ZynType* type, uint32_t flags);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // The argument's type, no reference added.
  ZynType* Type() override { return type_; }
  // Passes a release on to the type.
  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;

  // Fills the value (the type's size) with 0xFF bytes when both the
  // referenced argument's type and value are given, else with zeros; 0.
  virtual int32_t ComputeValue(ZynType* referencedType, void* referencedValue, void* value);

  // The static value; for a computed argument it names the argument it
  // refers to (read as a 16-bit integer: -2 the previous, -1 the next,
  // else an index).
  ZynTypedValue& StaticValue() { return staticValue_; }

private:
  ZynType* type_;
  ZynTypedValue staticValue_;
};
