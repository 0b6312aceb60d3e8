#pragma once
#include <cstdint>

#include "broker/zynadapter.h"
#include "broker/zynbase.h"

class ZynBroker;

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
};
