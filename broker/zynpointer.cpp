/*
 * Implements the type of plain addresses; a conversion copies the address and leaves the value
 * behind it alone, so nothing is acquired or freed.
 */
#include "broker/zynpointer.h"

#include <cstring>

#include "broker/zynfundamental.h"
#include "foundation/zuclass.h"

ZynPointer::ZynPointer(ZuAtom* name, ZynType* target) : ZynType(name, ZynTypePointer) {
  SetReferenced(target);
  SetCodeWord(ZynCodePointer);
  auto* fundamental = target && target->IsA(ZynFundamental::ClassDescriptor())
                          ? static_cast<ZynFundamental*>(target)
                          : nullptr;
  // A pointer to void takes one fixed index; with no target, or one of another sort, none is set
  // here.
  if (fundamental && fundamental->Code() == ZynTypeFundamental && fundamental->SubCode() == ZynSubVoid)
    SetFixedIndex(ZynGenericPointerIndex);
}

ZuClassDescriptor* ZynPointer::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynPointer", &ZynType::ClassDescriptor);
}

ZuClassDescriptor* ZynPointer::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynPointer::ConvertFrom(ZynType* source, void* value, void* target, int32_t, uint32_t,
                                intptr_t extra) {
  ZynResolvedSource resolved(source, value, ZynTypePointer, this, extra);
  // The registry index is compared, not the type object, so two pointer types with equal indexes
  // convert.
  if (!resolved.Present() || resolved.Type()->RegistryIndex() != RegistryIndex())
    return ZynConvertIncompatible;
  std::memcpy(target, resolved.Value(), sizeof(void*));
  return 0;
}
