#pragma once
#include <cstdint>
#include <vector>

#include "broker/zynbase.h"

class ZynFunction;
class ZynObjectRef;
class ZuMixinId;

// A null-terminated list of mixin identifiers.
using ZynMixinIdList = ZuMixinId* const*;

// A class of an object system: its instances are native pointers of that
// system, which object references hold. By default an instance and each of
// its base parts are the same pointer.
class ZynClass : public ZynToplevel {
public:
  ZynClass(ZuAtom* name, uint32_t flags);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // The object-reference type of the class, made on first use; no
  // reference added.
  ZynType* Type() override;
  // Passes a lifecycle event on to the object-reference type.
  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;

  // The direct base classes; none here.
  virtual ZynVector Bases() { return ZynVector(false); }
  // An object reference takes or gives back its hold on an instance.
  virtual void AcquireInstance(void*) {}
  // -1: nothing released.
  virtual int32_t ReleaseInstance(void*) { return -1; }
  // Whether the class is this one or derives from it through its bases.
  virtual int32_t DerivesFrom(ZynClass* other);
  // The instance of the source class as an instance of this class, or
  // null. Here the same pointer when one class derives from the other.
  virtual void* Cast(ZynClass* source, void* instance, int32_t flag, intptr_t word);

  // What mixin bindings, typed values and the conversion of instances
  // across object systems ask of a class; a class of an object system
  // answers them, this one knows no members and no mixins.
  //
  // The destructor, with a new use reference; none here.
  virtual ZynFunction* Destructor() { return nullptr; }
  // The members that pass the kind filter (with inherit, also those of the
  // bases); none here.
  virtual ZynVector Members(bool inherit, uint8_t filter);
  // The member of the name that passes the filter, with a new use
  // reference; none here.
  virtual ZynToplevel* FindMember(ZuAtom* name, bool caseInsensitive, bool inherit, intptr_t word,
                                  uint8_t filter);
  // The class the instance really has, with a new use reference; this one
  // here. The class may adjust the instance pointer.
  virtual ZynClass* ActualClass(void** instance);
  // The first mixin a binding of the class takes; none here.
  virtual void Query5(ZuMixinId** out) { *out = nullptr; }
  // Appends the further mixins a binding of the class takes for the word;
  // with a non-zero key, those of every base in base order.
  virtual void Collect(std::vector<ZuMixinId*>& out, intptr_t key, intptr_t word);
  // The mixins that a binding of the class to another object system must
  // take (Query7) and may take (Query8); none here.
  virtual void Query7(ZynMixinIdList* out) { *out = nullptr; }
  virtual void Query8(ZynMixinIdList* out) { *out = nullptr; }

private:
  ZynObjectRef* type_ = nullptr;
};
