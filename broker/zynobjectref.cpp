/*
 * Implements the type whose values are instance pointers of a class. ConvertFrom resolves the
 * source, then takes one of two ways: a cast inside one object system, or a conversion across
 * systems. After a cast the instance is acquired from the target class, and FreeValue is the
 * counterpart that releases it and clears the slot. A type without a class stores the bare pointer
 * and does neither.
 */
#include "broker/zynobjectref.h"

#include <cstring>

#include "broker/zynbroker.h"
#include "broker/zynclass.h"
#include "broker/zyntypedvalue.h"
#include "foundation/zuclass.h"

namespace {

void*& Instance(void* value) { return *static_cast<void**>(value); }

}  // namespace

ZynObjectRef::ZynObjectRef(ZuAtom* name, ZynClass* cls)
    : ZynType(name, ZynTypeObjectRef), class_(cls) {
  SetCodeWord(ZynCodePointer);
  if (!cls) {
    SetFixedIndex(ZynObjectReferenceIndex);
    return;
  }
  Link(cls);
  SetSystemId(cls->SystemId());
  SetFlags(Flags() | (cls->Flags() & ZynClassFlagCopiedToType));
}

ZuClassDescriptor* ZynObjectRef::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynObjectRef", &ZynType::ClassDescriptor);
}

ZuClassDescriptor* ZynObjectRef::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynObjectRef::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynType::HandleLifecycle(event, kind, deletions);
  // Uses the same reference kind as the Link in the constructor; a 0 from the base stops the event
  // here.
  if (passed != 0) PassOn(passed, class_, ZynRefLink, deletions);
  return passed;
}

int32_t ZynObjectRef::Equals(ZynType* other) {
  if (!ZynType::Equals(other)) return 0;
  return static_cast<ZynObjectRef*>(other)->class_ == class_ ? 1 : 0;
}

int32_t ZynObjectRef::CanConvertFrom(ZynType* source, uint32_t) {
  source = ZynStripAliases(source);
  if (source == this) return ZynConvertAlways;
  if (!source || source->Code() != ZynTypeObjectRef) return ZynOtherSourceAnswer(source);
  ZynClass* from = static_cast<ZynObjectRef*>(source)->class_;
  if (!class_) return ZynConvertAlways;
  if (!from) return ZynConvertNever;
  // Derivation either way may work, towards a base or towards a derived class; the instance
  // decides, when ConvertFrom calls Cast.
  return from->DerivesFrom(class_) || class_->DerivesFrom(from) ? ZynConvertDepends
                                                                 : ZynConvertNever;
}

int32_t ZynObjectRef::ConvertFrom(ZynType* source, void* value, void* target, int32_t assign,
                                  uint32_t, intptr_t extra) {
  // An assignment gives the old instance back first, so a conversion that fails later leaves null
  // here; otherwise the old content is ignored.
  if (assign && Instance(target)) FreeValue(target, extra);
  ZynResolvedSource resolved(source, value, ZynTypeObjectRef, this, extra);
  if (!resolved.Present() || resolved.Type()->Code() != ZynTypeObjectRef)
    return ZynConvertIncompatible;
  ZynClass* from = static_cast<ZynObjectRef*>(resolved.Type())->class_;
  if (!from) return ZynConvertFailed;
  void* instance = Instance(resolved.Value());
  if (!instance) {
    Instance(target) = nullptr;
    return 0;
  }
  // The systems are compared without their low byte: 0x0301 and 0x0302 both give 3 and go on to
  // Cast, while 0x0401 gives 4 and is converted here.
  if (class_ && class_ != from && (class_->SystemId() >> 8) != (from->SystemId() >> 8)) {
    // An instance of another object system: the native instance it
    // exposes, or a proxy, stored as the conversion delivers it.
    const ZynTypedValue held(reinterpret_cast<intptr_t>(instance), from, false, false);
    ZynTypedValue converted;
    if (!ZynConvertObjectAcrossSystems(ZynBroker::Current(), held, class_, 1, &converted, 1, 0))
      return ZynConvertNoView;
    void* result = *static_cast<void**>(converted.Value());
    if (!result) return ZynConvertFailed;
    // Not acquired again: the conversion has already done so for a native instance or a reused
    // proxy.
    Instance(target) = result;
    return 0;
  }
  void* result = !class_ || class_ == from ? instance : class_->Cast(from, instance, 1, 0);
  if (!result) return ZynConvertFailed;
  Instance(target) = result;
  // The target becomes a holder in its own right, which the ReleaseInstance in FreeValue balances.
  if (class_) class_->AcquireInstance(result);
  return 0;
}

ZynClass* ZynObjectRef::ClassOf(ZynType* type) {
  if (!type || !type->IsA(ClassDescriptor())) return nullptr;
  return static_cast<ZynObjectRef*>(type)->class_;
}

void ZynObjectRef::FreeValue(void* value, intptr_t) {
  void* instance = Instance(value);
  if (!instance) return;
  if (class_) class_->ReleaseInstance(instance);
  Instance(value) = nullptr;
}

int32_t ZynObjectRef::IsNull(void* value) { return Instance(value) ? 0 : 1; }
