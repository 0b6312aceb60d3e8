#pragma once
#include <cstdint>
#include <vector>

#include "broker/zynbase.h"

class ZynFunction;
class ZynObjectRef;
class ZuMixinId;

// A null-terminated list of mixin identifiers.
using ZynMixinIdList = ZuMixinId* const*;

// Flags words of class members.
inline constexpr uint32_t ZynMemberReplaces = 0x1;       // replaces a base's member (Overridden)
inline constexpr uint32_t ZynPropertyExpressionTest = 0x08;  // marked for expression tests
inline constexpr uint32_t ZynPropertyReadOnly = 0x10;     // no assignment compiles
inline constexpr uint32_t ZynPropertyWriteOnly = 0x20;    // no read compiles
inline constexpr uint32_t ZynPropertyDefault = 0x40;     // the class's default member
inline constexpr uint32_t ZynPropertyIndexed = 0x80;     // takes an index: imported on its own
inline constexpr uint32_t ZynMemberHidden = 0x1000000;   // not listed, and hides the bases' namesakes

// A class of an object system: its instances are native pointers of that
// system, which object references hold. By default an instance and each of
// its base parts are the same pointer. This class publishes no bases, no
// life-cycle functions and no members; the classes of the object systems
// (coded classes among them) answer those.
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

  // The direct base classes, in an owning vector.
  virtual ZynVector Bases() { return ZynVector(true); }
  virtual ZynVector OtherBases() { return ZynVector(true); }
  // The functions that make, copy and destroy an instance, each with a new
  // use reference, or none.
  virtual ZynFunction* Constructor() { return nullptr; }
  virtual ZynFunction* Duplicator() { return nullptr; }
  virtual ZynFunction* Destructor() { return nullptr; }
  // An object reference takes or gives back its hold on an instance.
  virtual void AcquireInstance(void*) {}
  // -1: nothing released.
  virtual int32_t ReleaseInstance(void*) { return -1; }

  // The members that pass the kind filter, with inherit followed by those
  // of the bases that no member of the class replaces; an owning vector.
  virtual ZynVector Members(bool, uint8_t) { return ZynVector(true); }
  // The same, only the members of that name (the same atom, or the same
  // canonical atom when case is ignored).
  virtual ZynVector MembersNamed(ZuAtom*, bool, bool, intptr_t, uint8_t) {
    return ZynVector(true);
  }
  // The member of that name that passes the filter, then with inherit the
  // first answer of the bases; a new use reference, or none.
  virtual ZynToplevel* FindMember(ZuAtom*, bool, bool, intptr_t, uint8_t) { return nullptr; }
  // The property that is the default member, then with inherit the first
  // answer of the bases; a new use reference, or none.
  virtual ZynToplevel* DefaultMember(bool, intptr_t) { return nullptr; }

  // Whether the class is this one or derives from it through its bases.
  virtual int32_t DerivesFrom(ZynClass* other);
  // The instance of the source class as an instance of this class, or
  // null: cast down from the source (CastFrom), else up from it (the
  // source's CastTo).
  virtual void* Cast(ZynClass* source, void* instance, int32_t flag, intptr_t word);
  // This instance as an instance of the target: itself for this class,
  // else the first answer of the bases, each given its base part.
  virtual void* CastTo(ZynClass* target, void* instance, intptr_t word);
  // An instance of the source class as an instance of this class: itself
  // for this class, else the first answer of the bases made into this
  // class's instance (FromBasePart).
  virtual void* CastFrom(ZynClass* source, void* instance, int32_t flag, intptr_t word);
  // The part of the instance that is an instance of a direct base (after
  // the base's AcquireInstance with acquire), or null.
  virtual void* BasePart(ZynClass* base, void* instance, bool acquire);
  // The instance whose part of a direct base is the base instance (after
  // the base's AcquireInstance with acquire), or null; null with skip.
  virtual void* FromBasePart(ZynClass* base, void* baseInstance, bool skip, bool acquire);

  // What mixin bindings, typed values and the conversion of instances
  // across object systems ask of a class; a class of an object system
  // answers them, this one knows no mixins.
  //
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
  // Whether the class is one of the direct bases.
  bool IsDirectBase(ZynClass* base);

  ZynObjectRef* type_ = nullptr;
};

// The class of a broker object of the class category, or none.
inline ZynClass* ZynAsClass(ZynBase* object) {
  return object && (object->Kind() & 0xF0) == ZynKindClass ? static_cast<ZynClass*>(object)
                                                           : nullptr;
}
