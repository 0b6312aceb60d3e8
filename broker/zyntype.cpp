/*
 * Supplies what broker types have in common: layout, structural comparison, allocator choice,
 * registry index, and the unwrapping of a conversion source. The allocator and the index are
 * settled lazily from the current broker and then kept, so a type can be made before a broker
 * exists. Getting an index leads through the registry back into Equals, which in turn asks both
 * types for their allocators. ZynResolvedSource repeatedly calls Unwrap to reach the actual value
 * and holds the last type it was given until it goes.
 */
#include "broker/zyntype.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "broker/zynbroker.h"
#include "broker/zyntyperegistry.h"
#include "foundation/zuclass.h"

namespace {

// The allocator of a type made while no broker exists.
const ZynAllocatorInfo& ProcessAllocator() {
  static const ZynAllocatorInfo allocator{&std::malloc, &std::free, ZuIntern("malloc")};
  return allocator;
}

}  // namespace

ZynType::ZynType(ZuAtom* name, uint8_t code) : ZynToplevel(name, ZynKindType, 0), code_(code) {}

ZynType::~ZynType() {
  // Null for a type with a fixed index or one sharing an equal type's index; neither owns an entry
  // to remove.
  if (registry_) registry_->Unregister(this);
}

ZuClassDescriptor* ZynType::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynType", &ZynToplevel::ClassDescriptor);
}

ZuClassDescriptor* ZynType::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynType::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynBase::HandleLifecycle(event, kind, deletions);
  if (passed != 0) PassOn(passed, referenced_, ZynRefLink, deletions);
  return passed;
}

int32_t ZynType::Equals(ZynType* other) {
  if (other == this) return 1;
  if (!other || other->code_ != code_ || other->Name() != Name() || other->Flags() != Flags() ||
      other->typeFlags_ != typeFlags_)
    return 0;
  if (other->GetClassDescriptor() != GetClassDescriptor()) return 0;
  if (!other->ExternalName().Equals(ExternalName())) return 0;
  if (referenced_ || other->referenced_) {
    if (!referenced_ || !other->referenced_ || !referenced_->Equals(other->referenced_)) return 0;
  }
  ZynType* resolved = Resolve();
  ZynType* otherResolved = other->Resolve();
  if (!resolved && otherResolved) return 0;
  // A type that resolves to itself stops here, since calling Equals on it again would recurse
  // without end.
  if (resolved && resolved != this && !resolved->Equals(otherResolved)) return 0;
  // Asking for the allocators can fix them: with a current broker, a comparison settles the choice
  // for both types.
  return Allocator()->Equals(*other->Allocator()) ? 1 : 0;
}

void ZynType::FreeValue(void*, intptr_t) {}

void ZynType::InitValue(void* value) {
  if (value && size_ > 0) std::memset(value, 0, static_cast<size_t>(size_));
}

int32_t ZynType::IsNull(void*) { return 0; }

// A request for 0 bytes becomes 1, because malloc(0) may return null and that would read as memory
// running out.
void* ZynType::Allocate(size_t count) { return Allocator()->allocate(std::max<size_t>(count, 1)); }

void ZynType::Deallocate(void* block) {
  if (block) Allocator()->free(block);
}

const ZynAllocatorInfo* ZynType::Allocator() {
  if (hasAllocator_) return &allocator_;
  ZynBroker* broker = ZynBroker::Current();
  // Not stored, so a later call made under a broker can still take that broker's allocator.
  if (!broker) return &ProcessAllocator();
  if (!broker->ChosenAllocator()) broker->ResolveAllocator();
  SetAllocator(broker->ChosenAllocator() ? broker->ChosenAllocator() : &broker->DefaultAllocator());
  return &allocator_;
}

void ZynType::SetAllocator(const ZynAllocatorInfo* allocator) {
  hasAllocator_ = allocator != nullptr;
  if (allocator) allocator_ = *allocator;
}

int32_t ZynType::RegistryIndex() {
  if (index_ != -1) return index_;
  ZynBroker* broker = ZynBroker::Current();
  if (!broker || !broker->TypeRegistry()) return -1;
  // Registered anew, the type is entered and knows its registry already;
  // sharing the index of an equal type it is not entered, and must not
  // call the registry when it goes.
  const int32_t index = broker->TypeRegistry()->Register(this);
  if (index_ == -1) SetRegistry(nullptr, index);
  return index_;
}

ZynType* ZynType::Unwrap(void*, void** inner, int32_t* owned, ZynType*, intptr_t) {
  if (inner) *inner = nullptr;
  if (owned) *owned = 0;
  return nullptr;
}

void ZynType::SetRegistry(ZynTypeRegistry* registry, int32_t index) {
  registry_ = registry;
  index_ = index;
}

void ZynType::SetCodeWord(uint32_t word) {
  const int32_t size = static_cast<int32_t>(ZynCodeWordSize(word));
  SetLayout(size, static_cast<int32_t>(ZynCodeWordAlignment(word)), word);
}

void ZynType::SetLayout(int32_t size, int32_t alignment, uint32_t word) {
  size_ = size;
  alignment_ = alignment;
  codeWord_ = word;
}

void ZynType::SetReferenced(ZynType* type) {
  if (type == referenced_) return;
  ZynType* old = referenced_;
  referenced_ = type;
  // Linked before the old type is dropped, so a new type kept alive only through the old one
  // survives the change.
  Link(type);
  Unlink(old);
}

void ZynType::Link(ZynBase* held) { Adopt(this, held, ZynRefLink); }

void ZynType::Unlink(ZynBase* held) { Disown(this, held, ZynRefLink); }

ZynType* ZynStripAliases(ZynType* type) {
  while (type && type->Code() == ZynTypeAlias) type = type->Referenced();
  return type;
}

ZynResolvedSource::ZynResolvedSource(ZynType* source, void* value, uint8_t family,
                                     ZynType* target, intptr_t extra)
    : extra_(extra) {
  ZynType* type = ZynStripAliases(source);
  while (type && type->HasTypeFlags(ZynTypeIndirect)) {
    const bool onceOnly = type->Family() == family;
    void* inner = nullptr;
    int32_t owned = 0;
    ZynType* actual = type->Unwrap(value, &inner, &owned, target, extra);
    // The type just asked may be held by this earlier reference alone, so it is let go only after
    // Unwrap has returned.
    ZynRelease(unwrapped_);
    unwrapped_ = actual;
    if (!actual) {
      type = nullptr;
      value = nullptr;
      break;
    }
    type = ZynStripAliases(actual);
    value = inner;
    owned_ = owned != 0;
    // Going on after an owned temporary would overwrite unwrapped_ and owned_, and nothing would
    // free it any more.
    if (owned_ || onceOnly) break;
  }
  type_ = type;
  value_ = value;
}

ZynResolvedSource::~ZynResolvedSource() {
  // Freed through the type that Unwrap gave, not the alias-stripped type_. FreeValue ends the
  // contents, Deallocate the block, and the type's reference goes last because both calls need it.
  if (owned_ && unwrapped_ && value_) {
    unwrapped_->FreeValue(value_, extra_);
    unwrapped_->Deallocate(value_);
  }
  ZynRelease(unwrapped_);
}

int32_t ZynOtherSourceAnswer(ZynType* source) {
  return source && source->HasTypeFlags(ZynTypeIndirect) ? ZynConvertDepends : ZynConvertNever;
}
