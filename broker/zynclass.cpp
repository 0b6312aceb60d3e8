/*
 * Supplies the default behaviour of classes: an object-reference type made on demand, and searches
 * that recurse through the direct bases. Casts move one base at a time through BasePart and
 * FromBasePart, so a class that overrides those has its pointer adjustments applied at each step.
 * The searches depend on Bases, whose default is empty.
 */
#include "broker/zynclass.h"

#include "broker/zynobjectref.h"
#include "foundation/zuclass.h"

ZynClass::ZynClass(ZuAtom* name, uint32_t flags) : ZynToplevel(name, ZynKindClass, flags) {}

ZuClassDescriptor* ZynClass::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynClass", &ZynToplevel::ClassDescriptor);
}

ZuClassDescriptor* ZynClass::GetClassDescriptor() const { return ClassDescriptor(); }

ZynType* ZynClass::Type() {
  if (!type_) {
    type_ = new ZynObjectRef(Name(), this);
    // HandleLifecycle passes events to this type with the same reference kind, so the two must
    // stay in step.
    Adopt(this, type_, ZynRefLink);
  }
  return type_;
}

int32_t ZynClass::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynBase::HandleLifecycle(event, kind, deletions);
  // What is forwarded is the base class's answer, not the incoming event, and 0 stops it here.
  if (passed != 0) PassOn(passed, type_, ZynRefLink, deletions);
  return passed;
}

int32_t ZynClass::DerivesFrom(ZynClass* other) {
  if (!other) return 0;
  if (other == this) return 1;
  ZynVector bases = Bases();
  for (int32_t i = 0; i < bases.Count(); ++i)
    if (static_cast<ZynClass*>(bases.At(i))->DerivesFrom(other)) return 1;
  return 0;
}

// If B has the direct base A, B's Cast from A succeeds in CastFrom. A's Cast from B finds nothing
// there, as A has no bases, and succeeds through B's CastTo.
void* ZynClass::Cast(ZynClass* source, void* instance, int32_t flag, intptr_t word) {
  if (!source) return nullptr;
  if (void* cast = CastFrom(source, instance, flag, word)) return cast;
  return source->CastTo(this, instance, word);
}

void* ZynClass::CastTo(ZynClass* target, void* instance, intptr_t word) {
  if (target == this) return instance;
  ZynVector bases = Bases();
  for (int32_t i = 0; i < bases.Count(); ++i) {
    ZynClass* base = ZynAsClass(bases.At(i));
    void* part = base ? BasePart(base, instance, false) : nullptr;
    if (void* cast = part ? base->CastTo(target, part, word) : nullptr) return cast;
  }
  return nullptr;
}

void* ZynClass::CastFrom(ZynClass* source, void* instance, int32_t flag, intptr_t word) {
  if (source == this) return instance;
  ZynVector bases = Bases();
  for (int32_t i = 0; i < bases.Count(); ++i) {
    ZynClass* base = ZynAsClass(bases.At(i));
    void* part = base ? base->CastFrom(source, instance, flag, word) : nullptr;
    // The first base that yields a part decides the result, even if FromBasePart then returns
    // null; later bases are not tried.
    if (part) return FromBasePart(base, part, false, false);
  }
  return nullptr;
}

bool ZynClass::IsDirectBase(ZynClass* base) {
  ZynVector bases = Bases();
  return base && bases.IndexOf(base) >= 0;
}

void* ZynClass::BasePart(ZynClass* base, void* instance, bool acquire) {
  if (!IsDirectBase(base)) return nullptr;
  if (acquire) base->AcquireInstance(instance);
  return instance;
}

void* ZynClass::FromBasePart(ZynClass* base, void* baseInstance, bool skip, bool acquire) {
  if (skip || !IsDirectBase(base)) return nullptr;
  if (acquire) base->AcquireInstance(baseInstance);
  return baseInstance;
}

ZynClass* ZynClass::ActualClass(void**) {
  AddRef();
  return this;
}

// A zero key ends the walk at once. Nothing here removes duplicates, so a base reachable by two
// paths is asked twice.
void ZynClass::Collect(std::vector<ZuMixinId*>& out, intptr_t key, intptr_t word) {
  if (!key) return;
  ZynVector bases = Bases();
  for (int32_t i = 0; i < bases.Count(); ++i)
    static_cast<ZynClass*>(bases.At(i))->Collect(out, key, word);
}
