#pragma once
#include <cstdint>

#include "foundation/zuextensible.h"
#include "foundation/zumap.h"

class ZynType;

// Slots of the process-wide table of built-in types.
inline constexpr int32_t ZynBuiltInSlots = 128;
// The first index given to a registered type.
inline constexpr int32_t ZynFirstRegisteredIndex = 128;

// Registry indexes of the built-in types beyond the fundamentals, whose
// index is their sub-code.
inline constexpr int32_t ZynIndexChar = 12;
inline constexpr int32_t ZynIndexWideChar = 13;
inline constexpr int32_t ZynIndexString = 20;
inline constexpr int32_t ZynIndexWideString = 21;
inline constexpr int32_t ZynIndexGenericPointer = 22;
inline constexpr int32_t ZynIndexObjectReference = 23;
inline constexpr int32_t ZynIndexGenericFunctionPointer = 24;
inline constexpr int32_t ZynIndexBString = 30;
inline constexpr int32_t ZynIndexVariant = 31;

// The index-to-type table of a broker. Structurally equal types share one
// index; the built-in types have fixed ones, and every other type takes the
// next index of a process-wide counter, so an index is never given twice.
class ZynTypeRegistry : public ZuExtensible {
public:
  // Fills the built-in table on first use and enters the built-ins.
  ZynTypeRegistry();
  // Gives back the built-ins; the last registry empties their table.
  ~ZynTypeRegistry() override;
  ZynTypeRegistry(const ZynTypeRegistry&) = delete;
  ZynTypeRegistry& operator=(const ZynTypeRegistry&) = delete;

  // The index of a registered type equal to the type; else the type is
  // entered (without a reference) under the next index.
  int32_t Register(ZynType* type);
  // The type of the index with a new use reference, or none.
  ZynType* TypeByIndex(int32_t index);
  // Forgets a type that is going; its index is not given out again.
  void Unregister(ZynType* type);

private:
  ZuIntMap types_;
};

// The built-in type of the slot, no reference added; none outside 0..127
// or for an empty slot.
ZynType* ZynBuiltInType(int32_t index);
