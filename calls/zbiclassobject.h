#pragma once
#include <cstdint>

struct BiSymbol;
struct ObjectRef;
struct RegistryBinding;
class ZynClass;
class ZynVector;

// The class object of a registry class: how the interpreter makes, copies,
// destroys and hands back instances of classes that adapters publish, and
// reads and writes their properties. Every call goes through the broker; a
// failed call is raised as a run-time error.

// A new instance from the constructor, called with the values (one pointer
// per source, of the types of the vector; none: no arguments). A class
// without constructor raises 361.
void* ZwCallClassObjectConstructor(ZynClass* cls, void* const* values, const ZynVector* types,
                                   int32_t count);
// A copy of the instance: the duplicator's, else a new instance made by
// the constructor from the properties named like its arguments, with the
// other read-write properties copied over. A class without duplicator or
// constructor, or a constructor argument that cannot be read, raises 361.
void* ZwCallClassObjectDuplicator(ZynClass* cls, void* instance);
// Destroys the instance through the destructor; a class without one
// raises 361.
void ZwCallClassObjectDestructor(ZynClass* cls, void* instance);
// Hands the instance back to its class: the class's answer.
int32_t ZwCallClassObjectRelease(ZynClass* cls, void* instance);
// Reads (set false) the property into the value, or writes it from the
// value, the index going to an indexed property: 0, or -1. A missing
// property raises 438 and a failing accessor its error; quiet answers -1
// for both. A read-only or write-only property answers -1.
int32_t ZwCallClassObjectProperty(ZynClass* cls, const char* name, void* instance, void* value,
                                  void* index, bool set, bool quiet);

// The registry binding of the class a class symbol stands for: the
// symbol's own when it comes from the registry, else that of its first
// base that does; bound on first use. None without one. The class alone.
RegistryBinding* ZbiRegistryBindingOf(BiSymbol* classSymbol);
ZynClass* ZbiRegistryClassOf(BiSymbol* classSymbol);

// The object references' services of instances of registry classes.
uintptr_t ZbiConstructRegistryInstance(BiSymbol* classSymbol);
void ZbiDestroyRegistryInstance(ObjectRef* ref);
void ZbiReturnRegistryInstance(ObjectRef* ref);
