#pragma once
#include <cstdint>

struct BiSymbol;

// The record behind every Object value: a variable, a value cell and a
// Variant of type VT_OBJECTREF hold its address. It ties an instance (the
// instance data of a BASIC class object, or the native handle of a registry
// object) to its class and counts the interpreter's uses. Records live in
// one process-wide table hashed by handle, with a free list for reuse; a
// record with handle 0 is in no bucket.
struct ObjectRef {
  uintptr_t handle;          // instance data address or native handle; 0 for none
  void* connection;          // broker binding of the instance, or NULL
  struct PartReferences* partReferences;  // or NULL
  void* eventSinks;          // event handler bindings, or NULL
  // The class; in a record on the free list, the module of its last class.
  BiSymbol* classDeclaration;
  ObjectRef* next;           // hash-chain or free-list link
  uint32_t owner;            // compared when two records meet on one handle
  uint32_t count;            // bits 0..25 the use count, the others ObjectRef flags
  // The object's index in the control array that holds it; set when the
  // array stores or hands out the element, 0 in a new or reused record.
  int32_t controlIndex;
  // The object that holds this instance as its base part, from the end of
  // that object's construction until its destruction. A part counts its
  // uses there: whoever holds the part holds the whole object.
  ObjectRef* whole;
};

inline constexpr uint32_t ObjectRefUseMask = 0x03FFFFFF;
inline constexpr uint32_t ObjectRefDeleteRan = 1u << 26;     // the destructor has run once
inline constexpr uint32_t ObjectRefOwnsInstance = 1u << 27;  // made by New or returned by a call
inline constexpr uint32_t ObjectRefLoaded = 1u << 28;        // a form whose Load event ran
inline constexpr uint32_t ObjectRefUnloaded = 1u << 29;      // a form whose Unload event ran
inline constexpr uint32_t ObjectRefDestroying = 1u << 30;    // the destructor is running
inline constexpr uint32_t PartReferenceMark = 1u << 31;      // only in part-reference entries

// One part of an object reached under another handle than the object's own.
struct PartReferenceEntry {
  uintptr_t keyHandle;   // the handle under which the part is reached
  void* connection;      // broker binding of the part, or NULL
  uintptr_t partHandle;  // the part's own instance handle, or 0
  BiSymbol* partClass;
  uint32_t owner;
  uint32_t flags;        // PartReferenceMark set
};

// The block of part references: the entry count, then the entries.
struct PartReferences {
  uint64_t count;
  PartReferenceEntry* Entries() { return reinterpret_cast<PartReferenceEntry*>(this + 1); }
};

// The record that counts the uses of the record's instance: the outermost
// object that holds it as a base part, else the record itself.
inline ObjectRef* CountingRecord(ObjectRef* ref) {
  while (ref->whole) ref = ref->whole;
  return ref;
}
inline const ObjectRef* CountingRecord(const ObjectRef* ref) {
  while (ref->whole) ref = ref->whole;
  return ref;
}

// One more or one fewer use, counted in the counting record; only the low
// 26 bits change. Neither ever destroys the instance.
inline void ObjectRefAddUse(ObjectRef* ref) {
  ref = CountingRecord(ref);
  ref->count = (ref->count & ~ObjectRefUseMask) | ((ref->count + 1) & ObjectRefUseMask);
}
inline void ObjectRefDropUse(ObjectRef* ref) {
  ref = CountingRecord(ref);
  ref->count = (ref->count & ~ObjectRefUseMask) | ((ref->count - 1) & ObjectRefUseMask);
}
inline uint32_t ObjectRefUses(const ObjectRef* ref) {
  return CountingRecord(ref)->count & ObjectRefUseMask;
}
