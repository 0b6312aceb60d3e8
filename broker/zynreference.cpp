/*
 * Three types that stand in front of something else: a reference owns a separately allocated
 * target value, an alias hands its work to another type, and a function pointer carries a bare
 * address. Converting into a reference resolves the source, finds or allocates a block for the
 * pointee and lets the target type fill it. Freeing goes the other way, contents before block. A
 * reference or alias may lack a target type, and converting into it then fails as incompatible.
 */
#include "broker/zynreference.h"

#include <cstring>

#include "foundation/zuclass.h"

namespace {

void*& Pointee(void* value) { return *static_cast<void**>(value); }

}  // namespace

ZynReference::ZynReference(ZuAtom* name, ZynType* target, const ZynAllocatorInfo* allocator)
    : ZynType(name, ZynTypeReference) {
  SetReferenced(target);
  SetCodeWord(ZynCodePointer);
  SetTypeFlags(ZynTypeIndirect);
  SetAllocator(allocator);
}

ZuClassDescriptor* ZynReference::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynReference", &ZynType::ClassDescriptor);
}

ZuClassDescriptor* ZynReference::GetClassDescriptor() const { return ClassDescriptor(); }

// A source that is this same type once aliases are stripped is accepted at once; otherwise the
// reference accepts whatever its target type accepts.
int32_t ZynReference::CanConvertFrom(ZynType* source, uint32_t flags) {
  if (ZynStripAliases(source) == this) return ZynConvertAlways;
  return Target() ? Target()->CanConvertFrom(source, flags) : ZynConvertNever;
}

int32_t ZynReference::ConvertFrom(ZynType* source, void* value, void* target, int32_t assign,
                                  uint32_t flags, intptr_t extra) {
  ZynType* to = Target();
  ZynResolvedSource resolved(source, value, ZynTypeReference, this, extra);
  if (!resolved.Present() || !to) return ZynConvertIncompatible;
  // Only an assignment may read the old pointer; without one the slot may hold anything.
  void* pointee = assign ? Pointee(target) : nullptr;
  if (pointee) {
    // The old block is kept and refilled, so only its contents are released, and flat contents own
    // nothing.
    if (!to->IsFlat()) to->FreeValue(pointee, extra);
  } else {
    // The clamp keeps a negative size from turning into a huge size_t; -1 would otherwise ask for
    // the largest possible block.
    pointee = Allocate(static_cast<size_t>(to->Size() > 0 ? to->Size() : 0));
    if (!pointee) {
      Pointee(target) = nullptr;
      return ZynConvertNoMemory;
    }
  }
  // Assign is 0 even when the block is reused, since its old contents were freed above and must
  // not be freed again.
  const int32_t failure = to->ConvertFrom(resolved.Type(), resolved.Value(), pointee, 0, flags, extra);
  if (failure) {
    // Only the block is released here; the contents are left to the target type's failed
    // conversion.
    Deallocate(pointee);
    pointee = nullptr;
  }
  Pointee(target) = pointee;
  return failure;
}

void ZynReference::FreeValue(void* value, intptr_t extra) {
  void* pointee = Pointee(value);
  if (!pointee) return;
  // The contents must go before the block that holds them; clearing the slot afterwards makes a
  // second FreeValue do nothing.
  if (Target() && !Target()->IsFlat()) Target()->FreeValue(pointee, extra);
  Deallocate(pointee);
  Pointee(value) = nullptr;
}

int32_t ZynReference::IsNull(void* value) { return Pointee(value) ? 0 : 1; }

// Looks one level through the reference. A null reference gives no type and a null inner address,
// and owned is 0 because the pointee still belongs to the reference.
ZynType* ZynReference::Unwrap(void* value, void** inner, int32_t* owned, ZynType*, intptr_t) {
  if (owned) *owned = 0;
  void* pointee = value ? Pointee(value) : nullptr;
  if (inner) *inner = pointee;
  return pointee ? ZynHold(Target()) : nullptr;
}

ZynAlias::ZynAlias(ZuAtom* name, ZynType* target) : ZynType(name, ZynTypeAlias) {
  SetReferenced(target);
  if (!target) return;
  // Values of the alias are stored exactly as those of the target, so the layout is copied once,
  // at construction.
  SetLayout(target->Size(), target->Alignment(), target->CodeWord());
  SetTypeFlags(static_cast<uint16_t>(target->TypeFlags() | ZynTypeIndirect));
}

ZuClassDescriptor* ZynAlias::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynAlias", &ZynType::ClassDescriptor);
}

ZuClassDescriptor* ZynAlias::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynAlias::CanConvertFrom(ZynType* source, uint32_t flags) {
  return Target() ? Target()->CanConvertFrom(source, flags) : ZynConvertNever;
}

int32_t ZynAlias::ConvertFrom(ZynType* source, void* value, void* target, int32_t assign,
                              uint32_t flags, intptr_t extra) {
  if (!Target()) return ZynConvertIncompatible;
  return Target()->ConvertFrom(source, value, target, assign, flags, extra);
}

void ZynAlias::FreeValue(void* value, intptr_t extra) {
  if (Target()) Target()->FreeValue(value, extra);
}

int32_t ZynAlias::RegistryIndex() {
  // -1 marks an index not fetched yet. The target is asked on first use and its answer is cached
  // under the alias.
  if (CachedIndex() == -1 && Target()) SetRegistry(nullptr, Target()->RegistryIndex());
  return CachedIndex();
}

ZynFunctionPtr::ZynFunctionPtr(ZuAtom* name, ZynBase* function)
    : ZynType(name, ZynTypeFunctionPtr), function_(function) {
  Link(function);
  SetCodeWord(ZynCodeFunctionPointer);
  SetTypeFlags(ZynTypeFlat);
  // Function pointers without a function share this one index, so they convert into each other.
  if (!function) SetFixedIndex(ZynGenericFunctionPointerIndex);
}

ZynFunctionPtr::~ZynFunctionPtr() = default;

ZuClassDescriptor* ZynFunctionPtr::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynFunctionPtr", &ZynType::ClassDescriptor);
}

ZuClassDescriptor* ZynFunctionPtr::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynFunctionPtr::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynType::HandleLifecycle(event, kind, deletions);
  // Passes the event on to the function linked in the constructor, but only when the base class
  // returned something to pass.
  if (passed != 0) PassOn(passed, function_, ZynRefLink, deletions);
  return passed;
}

int32_t ZynFunctionPtr::Equals(ZynType* other) {
  if (!ZynType::Equals(other)) return 0;
  return static_cast<ZynFunctionPtr*>(other)->function_ == function_ ? 1 : 0;
}

int32_t ZynFunctionPtr::CanConvertFrom(ZynType* source, uint32_t) {
  source = ZynStripAliases(source);
  // Registry indexes are compared rather than type objects, so two separate types with one index
  // match.
  if (source && source->Code() == ZynTypeFunctionPtr)
    return source->RegistryIndex() == RegistryIndex() ? ZynConvertAlways : ZynConvertNever;
  return ZynOtherSourceAnswer(source);
}

int32_t ZynFunctionPtr::ConvertFrom(ZynType* source, void* value, void* target, int32_t, uint32_t,
                                    intptr_t extra) {
  ZynResolvedSource resolved(source, value, ZynTypeFunctionPtr, this, extra);
  if (!resolved.Present() || resolved.Type()->Code() != ZynTypeFunctionPtr ||
      resolved.Type()->RegistryIndex() != RegistryIndex())
    return ZynConvertIncompatible;
  // Just the address is copied. The type is flat, so an assignment has no old value to free.
  std::memcpy(target, resolved.Value(), sizeof(void*));
  return 0;
}
