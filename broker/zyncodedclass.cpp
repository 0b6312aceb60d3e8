/*
 * Holds a class whose base, life-cycle functions and members are handed in through the constructor
 * and AddMember. Each is adopted with ZynRefContainment, and HandleLifecycle forwards events with
 * that same kind, so adoption and forwarding must be changed together.
 */
#include "broker/zyncodedclass.h"

#include "broker/zynfunction.h"
#include "foundation/zuclass.h"

ZynCodedClass::ZynCodedClass(ZuAtom* name, ZynClass* base, ZynFunction* constructor,
                             ZynFunction* duplicator, ZynFunction* destructor, uint32_t flags,
                             int32_t major, int32_t minor)
    : ZynClass(name, flags),
      major_(major),
      minor_(minor),
      constructor_(constructor),
      duplicator_(duplicator),
      destructor_(destructor) {
  // The base is adopted only once it is in the list, since HandleLifecycle reaches bases through
  // that list.
  if (base && bases_.Append(base) >= 0) Adopt(this, base, ZynRefContainment);
  for (ZynFunction* function : {constructor_, duplicator_, destructor_})
    if (function) Adopt(this, function, ZynRefContainment);
}

ZuClassDescriptor* ZynCodedClass::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynCodedClass", &ZynClass::ClassDescriptor);
}

ZuClassDescriptor* ZynCodedClass::GetClassDescriptor() const { return ClassDescriptor(); }

ZynFunction* ZynCodedClass::Held(ZynFunction* function) {
  if (function) function->AddRef();
  return function;
}

int32_t ZynCodedClass::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynClass::HandleLifecycle(event, kind, deletions);
  // The parent class answers first, and its 0 keeps the event from the functions, bases and
  // members.
  if (passed == 0) return 0;
  for (ZynFunction* function : {constructor_, duplicator_, destructor_})
    PassOn(passed, function, ZynRefContainment, deletions);
  for (const ZynVector* list : {&bases_, &otherBases_, &functions_, &properties_, &others_})
    for (int32_t i = 0; i < list->Count(); ++i)
      PassOn(passed, list->At(i), ZynRefContainment, deletions);
  return passed;
}

int32_t ZynCodedClass::AddMember(ZynToplevel* member) {
  if (!member) return -1;
  // The high four bits give the category, so all function kinds share one list and all property
  // kinds another. The returned index counts within the chosen list: after three functions, the
  // first property still gets 0.
  const uint8_t category = member->Kind() & 0xF0;
  ZynVector& list = category == ZynKindFunction   ? functions_
                    : category == ZynKindProperty ? properties_
                                                  : others_;
  const int32_t index = list.Append(member);
  if (index >= 0) Adopt(this, member, ZynRefContainment);
  return index;
}
