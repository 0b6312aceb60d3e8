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
};

inline constexpr uint32_t ObjectRefUseMask = 0x03FFFFFF;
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

// One more or one fewer use; only the low 26 bits change. Neither ever
// destroys the instance.
inline void ObjectRefAddUse(ObjectRef* ref) {
  ref->count = (ref->count & ~ObjectRefUseMask) | ((ref->count + 1) & ObjectRefUseMask);
}
inline void ObjectRefDropUse(ObjectRef* ref) {
  ref->count = (ref->count & ~ObjectRefUseMask) | ((ref->count - 1) & ObjectRefUseMask);
}
inline uint32_t ObjectRefUses(const ObjectRef* ref) { return ref->count & ObjectRefUseMask; }

// What object references need of the object broker and the event dispatch.
// Each entry is NULL until its owner installs it, and the references do
// without: nothing is registered, released or handed back, a registry class
// cannot be constructed (361).
struct ObjectRefServices {
  // Exposure of a registry instance under its record as key.
  void (*registerExposure)(ObjectRef* ref) = nullptr;
  void (*unregisterExposure)(ObjectRef* ref) = nullptr;
  // Releases a broker binding and drops its reference.
  void (*releaseConnection)(void* connection) = nullptr;
  // Tells the registry class's extension that the interpreter dropped the instance.
  void (*notifyExtensionRelease)(ObjectRef* ref) = nullptr;
  // Frees an event-sink array with its handler bindings.
  void (*freeEventSinks)(void* sinks) = nullptr;
  // The registry class object's constructor, destructor and hand-back of
  // an instance: 0 when there is no instance.
  uintptr_t (*constructRegistryInstance)(BiSymbol* classSymbol) = nullptr;
  void (*destroyRegistryInstance)(ObjectRef* ref) = nullptr;
  void (*returnRegistryInstance)(ObjectRef* ref) = nullptr;
  // Dispatches the event "#Delete" for the object with the class's
  // destructor. Starts as the direct call of the destructor with the
  // object as its "Me"; the event dispatch replaces it.
  void (*dispatchDelete)(ObjectRef* ref, BiSymbol* destructor) = nullptr;
};
ObjectRefServices& GetObjectRefServices();

// The table.

// The bucket of a handle: the low 32 bits squared, shifted right by 17, modulo 101.
uint32_t ObjectRefBucket(uintptr_t handle);

// The record of that handle and class; else a new or reused zeroed record
// with them (linked into its bucket when the handle is not 0, and exposed
// to the broker when the class has a registry counterpart). The caller
// sets the use count. NULL without memory (error 7 raised).
ObjectRef* FindOrCreateObjectRef(uintptr_t handle, BiSymbol* classDeclaration);
// The first record of that handle; else the record with a part reference
// keyed by the handle or of that part handle, whose class goes to
// *partClass. NULL for handle 0 or none.
ObjectRef* FindObjectRef(uintptr_t handle, BiSymbol** partClass);
// Moves a record to another instance. When a record of the new handle
// exists, it is returned and the moved one freed (both must have the same
// owner word, else an internal error); otherwise the record itself.
ObjectRef* RebindObjectRef(ObjectRef* ref, uintptr_t handle, BiSymbol* classDeclaration);

// Releases the record's connection, part references and event sinks, takes
// it out of its bucket and off the broker and puts it on the free list;
// with keep it stays allocated with handle 0 instead (form objects).
void ReleaseObjectRef(ObjectRef* ref, bool keep);
// The parts of ReleaseObjectRef alone: the connection; the part
// references; the event-sink array.
void ReleaseObjectConnection(ObjectRef* ref);
void ReleaseEventSinks(ObjectRef* ref);
void ReleaseObjectAux(ObjectRef* ref);
// Every record of the class goes, released, to the free list with no class.
void ReleaseObjectRefsOfClass(BiSymbol* classSymbol);
// Every record whose class belongs to the module (or, for a program
// symbol, to the program) goes to the free list; then the free records of
// the module are freed (for a program: every free record).
void ReleaseObjectRefsOfModule(BiSymbol* module);
// Frees every free record (the table itself keeps only records in use).
void FreeObjectRefFreeList();
// Records in the table and on the free list, for tests and leak checks.
int32_t LiveObjectRefCount();

// Searches over all records.

// The record whose instance holds the given record's instance as a base
// part through the most levels; the record itself when none does.
ObjectRef* FindContainingObjectRef(ObjectRef* ref);
// The record of the cell's handle (the cell updated to it). When that has
// a class: the first form object that holds it in a member or array
// member of a class type, at any depth, with the member to *member; else
// the record itself when its class is a form class; else NULL.
ObjectRef* FindOwnerObjectRef(ObjectRef** cell, BiSymbol** member);

// Destroys the instance: the destructor runs (the use count 2 higher and
// ObjectRefDestroying set meanwhile), the members and base parts are
// cleared, the instance data freed and the record released (kept with
// handle 0 for a form class while it has uses).
void DestroyObjectInstance(ObjectRef* ref);
