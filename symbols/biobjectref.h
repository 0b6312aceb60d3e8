#pragma once
#include <cstdint>

#include "values/biobjectrecord.h"

struct BiSymbol;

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

// A derived object and its base parts.

// The base parts the newly made object holds count their uses in it from
// now on (see ObjectRef::whole), each with the uses others took of it
// while the object was being made; the object's slot keeps the part.
void JoinBaseParts(ObjectRef* whole);
// The part counts its uses itself again, with the one use of the slot that
// holds it: its object is being destroyed.
void DetachBasePart(ObjectRef* part);

// Searches over all records.

// The record whose instance holds the given record's instance as a base
// part through the most levels; the record itself when none does.
ObjectRef* FindContainingObjectRef(ObjectRef* ref);
// The object whose own class the record's instance is of: the record that
// holds it as a base part through the most levels (searched only when the
// record's class is the base of some class), else the record itself.
ObjectRef* MostDerivedObjectRef(ObjectRef* ref);
// The part of the object of that class: the object itself or one of its
// base parts at any depth; NULL when it has none.
ObjectRef* FindObjectPart(ObjectRef* whole, const BiSymbol* classSymbol);
// The record of the cell's handle (the cell updated to it). When that has
// a class: the first form object that holds it in a member or array
// member of a class type, at any depth, with the member to *member; else
// the record itself when its class is a form class; else NULL.
ObjectRef* FindOwnerObjectRef(ObjectRef** cell, BiSymbol** member);

// Gives up a use that a Variant or a value cell held; never raises. At the
// last use a BASIC class instance (or a record without instance) is
// destroyed; a registry instance only loses the use.
void DropHeldObjectUse(ObjectRef* ref);

// Destroys the instance (of a base part: its whole object): the destructor
// runs (the use count 2 higher and ObjectRefDestroying set meanwhile), the
// members and base parts are cleared, the instance data freed and the record released (kept with
// handle 0 for a form class while it has uses).
// A destructor that stores its object (Me) somewhere keeps it alive: the
// object then stays as it is, with the uses the destructor gave it, and is
// destroyed when the last of them goes, its destructor not run again.
// Near the end of the native stack a destruction nested in another waits
// until the outermost one has finished, then runs.
void DestroyObjectInstance(ObjectRef* ref);
