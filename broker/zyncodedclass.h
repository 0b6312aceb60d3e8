#pragma once
#include <cstdint>

#include "broker/zynclass.h"

// A class whose constructor, duplicator, destructor and members are broker
// objects of this system: coded functions, properties, constants. It holds
// its bases and members with containment references and is the parent of
// what it adopts.
class ZynCodedClass : public ZynClass {
public:
  // A given base is appended; the life-cycle functions (each may be none)
  // are adopted.
  ZynCodedClass(ZuAtom* name, ZynClass* base, ZynFunction* constructor, ZynFunction* duplicator,
                ZynFunction* destructor, uint32_t flags, int32_t major, int32_t minor);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Passes a release on to the life-cycle functions, the bases and every
  // member.
  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;

  int32_t MajorVersion() override { return major_; }
  int32_t MinorVersion() override { return minor_; }
  ZynVector Bases() override { return ZynVector(bases_, true); }
  ZynVector OtherBases() override { return ZynVector(otherBases_, true); }
  ZynFunction* Constructor() override { return Held(constructor_); }
  ZynFunction* Duplicator() override { return Held(duplicator_); }
  ZynFunction* Destructor() override { return Held(destructor_); }

  ZynVector Members(bool inherit, uint8_t filter) override;
  ZynVector MembersNamed(ZuAtom* name, bool ignoreCase, bool inherit, intptr_t word,
                         uint8_t filter) override;
  ZynToplevel* FindMember(ZuAtom* name, bool ignoreCase, bool inherit, intptr_t word,
                          uint8_t filter) override;
  ZynToplevel* DefaultMember(bool inherit, intptr_t word) override;

  // Adopts the member into the functions, the properties or the other
  // members by its kind; its index there.
  int32_t AddMember(ZynToplevel* member);

private:
  static ZynFunction* Held(ZynFunction* function);
  // The own member lists that a filter of Members selects, in order.
  void AppendSelected(ZynVector& list, uint8_t filter) const;
  // Members and MembersNamed (name none: every name).
  ZynVector Listed(ZuAtom* name, bool ignoreCase, bool inherit, intptr_t word, uint8_t filter);

  int32_t major_;
  int32_t minor_;
  ZynVector bases_{false};
  ZynVector otherBases_{false};
  ZynFunction* constructor_;
  ZynFunction* duplicator_;
  ZynFunction* destructor_;
  ZynVector functions_{false};
  ZynVector properties_{false};
  ZynVector others_{false};
};
