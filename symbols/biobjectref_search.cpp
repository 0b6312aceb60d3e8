/*
 * Answers questions about which object contains which by reading references straight out of
 * instance data, at the offsets the class symbols give for base parts and member variables. One
 * group of walks follows base parts only, to measure depth or find a part of a class; the other
 * also goes through members and arrays to find the form that holds an object. Searches for a
 * container try every record in the table's chains, so they cost a full scan. Nothing here changes
 * a use count, so the returned records are borrowed.
 */
#include <algorithm>
#include <vector>

#include "symbols/bibaseclass.h"
#include "symbols/biclass.h"
#include "symbols/biobjectref.h"
#include "symbols/biobjectref_table.h"
#include "symbols/bivalue_parts.h"

// Searches that look into the instance data of every record: the base
// parts an instance holds, and the form objects that hold an object.

namespace {

// The handle is used as the address of the instance data, so callers check that it is not 0 first.
ObjectRef* ReferenceAt(const ObjectRef* instance, intptr_t offset) {
  return *reinterpret_cast<ObjectRef* const*>(instance->handle + offset);
}

// Two records can share one handle under different classes, so equal nonzero handles count as the
// same object. Records with handle 0 match only themselves.
bool SameObject(const ObjectRef* a, const ObjectRef* b) {
  return a && b && (a == b || (a->handle && a->handle == b->handle));
}

bool IsBasicBase(const BaseClassEntry* entry) {
  return entry->baseClass && !(entry->baseClass->flags & kFlagExternal);
}

// Tracks the records a walk has entered, so that an instance that holds
// itself ends the walk.
class Path {
public:
  bool Enter(const ObjectRef* ref) {
    if (std::find(entered_.begin(), entered_.end(), ref) != entered_.end()) return false;
    entered_.push_back(ref);
    return true;
  }
  // Only the records on the current route are kept, so an object reachable by two branches is
  // searched in both. Call this only after an Enter that returned true.
  void Leave() { entered_.pop_back(); }

private:
  std::vector<const ObjectRef*> entered_;
};

// The most levels of base parts through which the instance holds the
// target; 0 when it does not.
int32_t BaseDepth(const ObjectRef* instance, const ObjectRef* target, Path& path) {
  // Enter comes last in the condition, so an early return has pushed nothing that would need a
  // Leave.
  if (!instance || !instance->handle || !instance->classDeclaration || !path.Enter(instance))
    return 0;
  int32_t deepest = 0;
  for (BaseClassEntry* entry = instance->classDeclaration->bases; entry; entry = entry->next) {
    if (!IsBasicBase(entry)) continue;
    ObjectRef* part = ReferenceAt(instance, entry->offset);
    if (!part) continue;
    int32_t depth = SameObject(part, target) ? 1 : 0;
    // Searching goes on below a match, since the longest route counts. If C holds B and B holds A,
    // then for target A the call on B gives 1 and the call on C gives 1 + 1 = 2.
    int32_t below = BaseDepth(part, target, path);
    if (below) depth = std::max(depth, below + 1);
    deepest = std::max(deepest, depth);
  }
  path.Leave();
  return deepest;
}

ObjectRef* PartOfClass(ObjectRef* instance, const BiSymbol* classSymbol, Path& path) {
  if (!instance || !instance->handle || !instance->classDeclaration) return nullptr;
  // Checked before the bases, so the object itself wins over its parts; after that the first match
  // in base-list order is taken, depth first.
  if (instance->classDeclaration == classSymbol) return instance;
  if (!path.Enter(instance)) return nullptr;
  ObjectRef* found = nullptr;
  for (BaseClassEntry* entry = instance->classDeclaration->bases; entry && !found;
       entry = entry->next) {
    if (IsBasicBase(entry)) found = PartOfClass(ReferenceAt(instance, entry->offset), classSymbol, path);
  }
  path.Leave();
  return found;
}

bool IsFormObject(const ObjectRef* ref) {
  return ref->classDeclaration && FindFormBase(ref->classDeclaration) != nullptr;
}

// A member whose value is, or holds, objects of a class type (not the
// generic Object type).
bool HoldsClassObjects(const BiSymbol* member) {
  if (member->typeCode == kTypeObject) return !IsObjectType(member->typeSymbol);
  return IsObjectArray(member) && IsClassSymbol(member->typeSymbol) &&
         !IsObjectType(member->typeSymbol);
}

class OwnerSearch {
public:
  explicit OwnerSearch(const ObjectRef* target) : target_(target) {}

  // The member of the instance, or of the objects it holds, that holds the target.
  BiSymbol* Search(const ObjectRef* instance) {
    if (!instance || !instance->handle || !instance->classDeclaration || !path_.Enter(instance))
      return nullptr;
    // Members are tried before base parts, so a holder declared in the object's own class is
    // reported ahead of an inherited one.
    BiSymbol* found = SearchMembers(instance);
    if (!found) found = SearchBases(instance);
    path_.Leave();
    return found;
  }

private:
  BiSymbol* SearchMembers(const ObjectRef* instance) {
    BiSymbol* classSymbol = instance->classDeclaration;
    for (BiSymbol* member = classSymbol->kindWords.type.memberVariables; member;
         member = member->sibling) {
      if (!HoldsClassObjects(member)) continue;
      void* value = reinterpret_cast<char*>(instance->handle) + member->kindWords.variable.offset;
      if (member->typeCode == kTypeObject) {
        if (BiSymbol* found = SearchSlot(member, value)) return found;
        continue;
      }
      const ElementRange elements = ArrayElements(member, value);
      for (size_t i = 0; i < elements.count; ++i) {
        if (BiSymbol* found = SearchSlot(member, elements.At(i))) return found;
      }
    }
    return nullptr;
  }

  // The result is the innermost member: if a form's member a holds X, and X's member b holds the
  // target, b is returned rather than a.
  BiSymbol* SearchSlot(BiSymbol* member, void* slot) {
    ObjectRef* held = *static_cast<ObjectRef**>(slot);
    if (!held) return nullptr;
    if (SameObject(held, target_)) return member;
    return Search(held);
  }

  BiSymbol* SearchBases(const ObjectRef* instance) {
    for (BaseClassEntry* entry = instance->classDeclaration->bases; entry; entry = entry->next) {
      if (!IsBasicBase(entry) || IsObjectType(entry->baseClass)) continue;
      // Only the contents of the part are searched. A target that is itself this base part is not
      // reported, as no member variable holds it.
      if (BiSymbol* found = Search(ReferenceAt(instance, entry->offset))) return found;
    }
    return nullptr;
  }

  const ObjectRef* target_;
  Path path_;
};

}  // namespace

ObjectRef* FindContainingObjectRef(ObjectRef* ref) {
  ObjectRef* best = ref;
  int32_t bestDepth = 0;
  for (ObjectRef* chain : GetObjectRefTable().buckets) {
    for (ObjectRef* candidate = chain; candidate; candidate = candidate->next) {
      if (candidate == ref) continue;
      Path path;
      int32_t depth = BaseDepth(candidate, ref, path);
      // The strict comparison keeps the first record found among equally deep ones, and leaves ref
      // itself as the answer when every depth is 0.
      if (depth > bestDepth) {
        best = candidate;
        bestDepth = depth;
      }
    }
  }
  return best;
}

ObjectRef* MostDerivedObjectRef(ObjectRef* ref) {
  // The class flag spares the full table scan for classes that are not a base of any other.
  if (!ref || !ref->handle || !ref->classDeclaration ||
      !(ref->classDeclaration->classFlags & kClassIsBase))
    return ref;
  return FindContainingObjectRef(ref);
}

ObjectRef* FindObjectPart(ObjectRef* whole, const BiSymbol* classSymbol) {
  Path path;
  return PartOfClass(whole, classSymbol, path);
}

ObjectRef* FindOwnerObjectRef(ObjectRef** cell, BiSymbol** member) {
  ObjectRef* ref = *cell;
  if (!ref) return nullptr;
  // A lookup by handle may give another record than the cell had; the cell is updated even if the
  // function then returns NULL. For handle 0 the lookup finds nothing and the cell's record is
  // kept.
  if (ObjectRef* found = FindObjectRef(ref->handle, nullptr)) ref = found;
  *cell = ref;
  if (!ref->classDeclaration) return nullptr;
  for (ObjectRef* chain : GetObjectRefTable().buckets) {
    for (ObjectRef* form = chain; form; form = form->next) {
      // The object is not searched as its own owner; a form that no other form holds is handled by
      // the final return, which leaves *member unset.
      if (form == ref || !IsFormObject(form)) continue;
      OwnerSearch search(ref);
      if (BiSymbol* holder = search.Search(form)) {
        if (member) *member = holder;
        return form;
      }
    }
  }
  return IsFormObject(ref) ? ref : nullptr;
}
