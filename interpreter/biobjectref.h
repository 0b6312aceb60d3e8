#pragma once
#include <cstdint>

struct BiSymbol;

// The record behind every Object value. Its table, its life and every field
// but the count word belong to the object-reference code; what is declared
// here is the part that copies and clears of Object values touch.
struct ObjectRef {
  uintptr_t handle;          // instance data address or native handle; 0 for none
  void* connection;          // broker binding of the instance, or NULL
  void* partReferences;      // part-reference entries, or NULL
  void* eventSinks;          // event handler bindings, or NULL
  BiSymbol* classDeclaration;
  ObjectRef* next;           // hash-chain or free-list link
  uint32_t owner;
  uint32_t count;            // bits 0..25 the use count, bits 26..31 flags
};

inline constexpr uint32_t ObjectRefUseMask = 0x03FFFFFF;

// One more or one fewer use; only the low 26 bits change. Neither ever
// destroys the instance.
inline void ObjectRefAddUse(ObjectRef* ref) {
  ref->count = (ref->count & ~ObjectRefUseMask) | ((ref->count + 1) & ObjectRefUseMask);
}
inline void ObjectRefDropUse(ObjectRef* ref) {
  ref->count = (ref->count & ~ObjectRefUseMask) | ((ref->count - 1) & ObjectRefUseMask);
}
