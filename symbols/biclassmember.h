#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// Members of classes: the search by name through a class, its base classes
// and its default members, with members of registry classes imported on
// first use, and the callbacks through which the class registry declares
// properties and events.

// The member of that name (case ignored): the member variables, properties
// and methods of the class, its destructor when that is named "Delete" and
// the name is, then its events; a member of an external class that the
// registry can import; with searchBases, the members of each base class in
// turn. With followDefault, a class without the member hands the search on
// to the class of its default property. The class in which the member was
// found goes to foundIn when it is not NULL.
BiSymbol* FindMember(BiSymbol* classSymbol, const char* name, bool searchBases,
                     bool followDefault, BiSymbol** foundIn);
BiSymbol* FindMemberThroughDefault(BiSymbol* classSymbol, const char* name, bool searchBases,
                                   BiSymbol** foundIn);
BiSymbol* FindMemberInBases(BiSymbol* classSymbol, const char* name);

// The same search over the event lists only. An event the class does not
// declare but its registry class (the class itself, or with bases its
// first external base) raises is declared there.
BiSymbol* FindEvent(BiSymbol* classSymbol, const char* name, bool searchBases);

// The registry's callback for a property of a class: a new property at the
// front of the class's property list (while restored symbols are bound,
// the one of that exact name already there), external, with its type and
// the default, read-only, write-only and fifteenth flag bits.
BiSymbol* DeclareRegistryProperty(const char* name, int32_t typeCode, const char* typeName,
                                  int32_t isDefault, int32_t readOnly, int32_t writeOnly,
                                  int32_t flag15, BiSymbol* classSymbol);

// The registry's callback for an indexed property of a class: a property
// as above that takes its own parameters, which the registry declares next.
BiSymbol* DeclareRegistryIndexedProperty(const char* name, int32_t typeCode, const char* typeName,
                                         BiSymbol* classSymbol);

// The registry's callback for an event of a class: a new external event on
// the class's event list.
BiSymbol* DeclareRegistryEvent(const char* name, int32_t typeCode, BiSymbol* classSymbol);

// A member of a late-bound object: the member of that name of the class
// "$VariantTmpClass" (made on first use), declared there as a method taking
// any arguments unless Option Type Checking Static is on (then NULL).
BiSymbol* DeclareLateBoundMember(const char* name);
