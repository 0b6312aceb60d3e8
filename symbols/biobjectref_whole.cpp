#include "symbols/bibaseclass.h"
#include "symbols/biclass.h"
#include "symbols/biobjectref.h"

// A derived object and its base parts live and die as one: once the object
// is made, each part counts its uses in the object, so that a base-class
// variable holding the part holds the whole object.

namespace {

ObjectRef*& PartSlot(const ObjectRef* whole, const BaseClassEntry* entry) {
  return *reinterpret_cast<ObjectRef**>(whole->handle + entry->offset);
}

void SetOwnUses(ObjectRef* ref, uint32_t uses) {
  ref->count = (ref->count & ~ObjectRefUseMask) | (uses & ObjectRefUseMask);
}

}  // namespace

void JoinBaseParts(ObjectRef* whole) {
  if (!whole || !whole->handle || !IsBasicClass(whole->classDeclaration)) return;
  ObjectRef* counting = CountingRecord(whole);
  for (BaseClassEntry* entry = whole->classDeclaration->bases; entry; entry = entry->next) {
    if (!entry->baseClass || (entry->baseClass->flags & kFlagExternal) ||
        IsObjectType(entry->baseClass))
      continue;
    ObjectRef* part = PartSlot(whole, entry);
    // Only a part of its own, made for this object and held by it alone so far.
    if (!part || part->whole || part == counting || !part->handle ||
        part->classDeclaration != entry->baseClass)
      continue;
    const uint32_t ownUses = part->count & ObjectRefUseMask;
    if (ownUses == 0) continue;
    // The slot's use stays with the object; any other moves to its count.
    SetOwnUses(counting, ObjectRefUses(counting) + ownUses - 1);
    SetOwnUses(part, 0);
    part->whole = whole;
  }
}

void DetachBasePart(ObjectRef* part) {
  if (!part || !part->whole) return;
  part->whole = nullptr;
  SetOwnUses(part, 1);
}
