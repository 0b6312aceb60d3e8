/*
 * Carries what functions of different object systems have in common: lifecycle handling, the
 * search for an owning class, and signature comparison. The comparison reads names, flags and type
 * indexes first and fetches argument lists last, since each fetch is a virtual call that builds a
 * new holder. Nothing is cached between calls.
 */
#include "broker/zynfunction.h"

#include "broker/zynclass.h"
#include "broker/zyntype.h"
#include "foundation/zuclass.h"

ZynFunction::ZynFunction(ZuAtom* name, uint32_t flags) : ZynToplevel(name, ZynKindFunction, flags) {}

ZuClassDescriptor* ZynFunction::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynFunction", &ZynToplevel::ClassDescriptor);
}

ZuClassDescriptor* ZynFunction::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynFunction::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynToplevel::HandleLifecycle(event, kind, deletions);
  // The base class decides first; link_ hears of the event only when that answer is nonzero, and
  // it gets the answer, not the original event.
  if (passed != 0) PassOn(passed, link_, ZynRefLink, deletions);
  return passed;
}

ZynClass* ZynFunction::OwningClass() const {
  if ((Flags() & ZynFunctionMethod) == 0) return nullptr;
  ZynBase* owner = Parent();
  if (owner && !ZynAsClass(owner)) owner = owner->Parent();
  return ZynAsClass(owner);
}

namespace {

// A missing type counts as index 0, so it matches a type whose index is 0.
int32_t IndexOf(ZynType* type) { return type ? type->RegistryIndex() : 0; }

bool SameArguments(const ZynVector& a, const ZynVector& b) {
  if (a.Count() != b.Count()) return false;
  for (int32_t i = 0; i < a.Count(); ++i) {
    ZynBase* x = a.At(i);
    ZynBase* y = b.At(i);
    if (x->Name() != y->Name() || x->Flags() != y->Flags()) return false;
    if (IndexOf(x->Type()) != IndexOf(y->Type())) return false;
  }
  return true;
}

}  // namespace

bool ZynFunctionEquals(ZynFunction* a, ZynFunction* b) {
  // Two nulls are equal; a single null is turned away before the field reads.
  if (a == b) return true;
  if (!a || !b) return false;
  if (a->Name() != b->Name() || a->Flags() != b->Flags()) return false;
  if (IndexOf(a->Type()) != IndexOf(b->Type())) return false;
  return SameArguments(a->Arguments(), b->Arguments()) &&
         SameArguments(a->OtherArguments(), b->OtherArguments());
}
