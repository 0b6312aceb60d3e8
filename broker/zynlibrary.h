#pragma once
#include <cstdint>

#include "broker/zynadapter.h"
#include "broker/zynbase.h"

class ZynBroker;
class ZynClass;
class ZynCodedClass;
class ZynCodedFunction;
class ZynFunction;
class ZynType;

// A plain published object of an adapter library: a name, a kind, a
// version and an optional external name.
class ZynLibraryMember : public ZynToplevel {
public:
  ZynLibraryMember(ZuAtom* name, uint8_t kind, uint32_t flags, int32_t major, int32_t minor)
      : ZynToplevel(name, kind, flags), major_(major), minor_(minor) {}

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int32_t MajorVersion() override { return major_; }
  int32_t MinorVersion() override { return minor_; }

private:
  int32_t major_;
  int32_t minor_;
};

// What an adapter library builds its objects with. The library reaches the
// program's code only through this table and virtual calls, never by
// linking the broker itself, so that its names are the program's atoms and
// its objects the program's classes. Objects made here come with one use
// reference that the library holds.
struct ZynLibraryServices {
  ZuAtom* (*intern)(const char* name);
  ZynSimpleAdapter* (*newSimpleAdapter)(ZynBroker* broker, ZuAtom* name, uint32_t flags,
                                        uint16_t buckets);
  // externalName may be NULL.
  ZynToplevel* (*newMember)(ZuAtom* name, uint8_t kind, uint32_t flags, int32_t major,
                            int32_t minor, const char* externalName);
  void (*setSystemId)(ZynToplevel* object, uint16_t system);
  void (*addMember)(ZynSimpleAdapter* adapter, ZynToplevel* member);
  void (*addAdapter)(ZynBroker* broker, ZynAdapter* adapter);
  // Appends to the vector the broker handed to the registration.
  void (*report)(ZynVector* registered, ZynAdapter* adapter);
  void (*release)(ZynBase* object);

  // The built-in type of a registry index, no reference added; none for
  // an empty slot.
  ZynType* (*builtInType)(int32_t index);
  // A coded function over a native entry of the library (see
  // ZynCodedFunction); isMethod and hiddenSelf are 0 or 1.
  ZynCodedFunction* (*newCodedFunction)(ZuAtom* name, ZynType* returnType, int32_t isMethod,
                                        int32_t hiddenSelf, uint32_t flags, void* entry,
                                        uint16_t callFlags);
  // Appends a new argument to the function; its index, -1 when it failed.
  int32_t (*addArgument)(ZynCodedFunction* function, ZuAtom* name, ZynType* type,
                         uint32_t flags);
  // A property of a type with its accessors (methods; each may be NULL).
  ZynToplevel* (*newProperty)(ZuAtom* name, ZynType* type, ZynFunction* getter,
                              ZynFunction* setter, uint32_t flags);
  // A coded class; base and the life-cycle functions may be NULL.
  ZynCodedClass* (*newCodedClass)(ZuAtom* name, ZynClass* base, ZynFunction* constructor,
                                  ZynFunction* duplicator, ZynFunction* destructor,
                                  uint32_t flags, int32_t major, int32_t minor);
  // Adds a function, property or other member to the class; its index, -1
  // when it failed.
  int32_t (*addClassMember)(ZynCodedClass* cls, ZynToplevel* member);
  // A constant of the type with the type's size of bytes from the value;
  // NULL when a value of the type does not fit a constant.
  ZynToplevel* (*newConstant)(ZuAtom* name, ZynType* type, const void* value);
};
