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
    Adopt(this, type_, ZynRefLink);
  }
  return type_;
}

int32_t ZynClass::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynBase::HandleLifecycle(event, kind, deletions);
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

void* ZynClass::Cast(ZynClass* source, void* instance, int32_t, intptr_t) {
  if (!source) return nullptr;
  return source->DerivesFrom(this) || DerivesFrom(source) ? instance : nullptr;
}

ZynVector ZynClass::Members(bool, uint8_t) { return ZynVector(true); }

ZynToplevel* ZynClass::FindMember(ZuAtom*, bool, bool, intptr_t, uint8_t) { return nullptr; }

ZynClass* ZynClass::ActualClass(void**) {
  AddRef();
  return this;
}

void ZynClass::Collect(std::vector<ZuMixinId*>& out, intptr_t key, intptr_t word) {
  if (!key) return;
  ZynVector bases = Bases();
  for (int32_t i = 0; i < bases.Count(); ++i)
    static_cast<ZynClass*>(bases.At(i))->Collect(out, key, word);
}
