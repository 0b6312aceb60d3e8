/*
 * Answers which variable holds an object, by walking live values with the help of their declared
 * types. One search starts from a handle and looks only at object variables and arrays of objects.
 * The other starts from a reference and also descends through variants, user Types, arrays and the
 * members of class instances. Both try procedure locals before module variables, so a local wins
 * when both hold the object. A HolderSearch serves a single target, because it remembers the
 * instances it has entered and the innermost member found.
 */
#include "symbols/biobjectholder.h"

#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "symbols/bibaseclass.h"
#include "symbols/biclass.h"
#include "symbols/biobjectref.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "values/biarray.h"
#include "values/bivariant.h"

namespace {

// The type of one value: its code, and for a user Type or an array the
// symbol that describes its members or elements.
struct ValueType {
  int32_t code;
  const BiSymbol* type;
  bool inPlaceArray;  // elements stored in the slot itself
  int32_t size;       // of an in-place array
};

ValueType TypeOfSymbol(const BiSymbol* symbol) {
  // The in-place mark and the size are read only when the code is an array, so they carry no
  // meaning for other values.
  return {symbol->typeCode, symbol->typeSymbol, !HeldByDescriptor(symbol), symbol->size};
}

// The element symbol serves as its own type, so that a user Type element leads straight to its
// member list.
ValueType TypeOfElement(const BiSymbol* elementType) {
  return {elementType->typeCode, elementType, false, elementType->size};
}

ObjectRef* ObjectInSlot(const void* slot) { return *static_cast<ObjectRef* const*>(slot); }

ObjectRef* ObjectInVariant(const void* slot) {
  const auto* variant = static_cast<const VARIANT*>(slot);
  return variant->vt == VT_OBJECTREF ? static_cast<ObjectRef*>(variant->byref) : nullptr;
}

// Calls visit(element address, element type) for each element of an array
// value, until it answers true.
template <typename Visit>
bool AnyElement(const ValueType& array, const void* slot, Visit visit) {
  const BiSymbol* elementType = array.type;
  if (elementType == nullptr) return false;
  const ValueType element = TypeOfElement(elementType);
  if (array.inPlaceArray) {
    const int32_t size = elementType->size;
    if (size <= 0) return false;
    const auto* bytes = static_cast<const unsigned char*>(slot);
    // Only whole elements are visited: with 4-byte elements in 10 bytes the offsets are 0 and 4,
    // since 8 + 4 exceeds 10.
    for (int32_t offset = 0; offset + size <= array.size; offset += size)
      if (visit(bytes + offset, element)) return true;
    return false;
  }
  const auto* descriptor = static_cast<const ArrayDescriptor*>(slot);
  // An array without data has no elements to visit, and the size test keeps the division below
  // from dividing by zero.
  if (descriptor->data == nullptr || descriptor->elementSize == 0) return false;
  const size_t count = descriptor->dataSize / descriptor->elementSize;
  for (size_t index = 0; index < count; ++index)
    if (visit(ArrayElementAddress(descriptor, index), element)) return true;
  return false;
}

// InstanceHolds reads the handle as the address of member data laid out by the class symbol, so it
// must enter only instances that pass this test.
bool IsBasicClassInstance(const ObjectRef* object) {
  const BiSymbol* classSymbol = object->classDeclaration;
  return object->handle != 0 && IsClassSymbol(classSymbol) &&
         !(classSymbol->flags & kFlagExternal);
}

// One search for the holder of a target reference.
class HolderSearch {
public:
  explicit HolderSearch(ObjectRef* target) : target_(target) {}

  // Whether the value holds the target, itself or inside an object; a
  // value that holds it itself sets heldDirectly.
  bool ValueHolds(const ValueType& value, const void* slot, bool* heldDirectly) {
    // Arrays and records call back into this method for their parts, so nesting of any depth is
    // followed; a type code without a case cannot hold an object.
    switch (value.code) {
      case kTypeObject: return ReferenceHolds(ObjectInSlot(slot), heldDirectly);
      case kTypeVariant: return ReferenceHolds(ObjectInVariant(slot), heldDirectly);
      case kTypeUserType: return RecordHolds(value.type, slot, heldDirectly);
      case kTypeArray:
        return AnyElement(value, slot, [&](const void* element, const ValueType& type) {
          return ValueHolds(type, element, heldDirectly);
        });
      default: return false;
    }
  }

  BiSymbol* innerHolder() const { return innerHolder_; }
  ObjectRef* container() const { return container_; }

private:
  bool ReferenceHolds(ObjectRef* reference, bool* heldDirectly) {
    if (reference == nullptr) return false;
    // Identity is tested before descending, so a reference to the target counts as a direct hold
    // and the target's own members are not searched through it.
    if (reference == target_) {
      *heldDirectly = true;
      return true;
    }
    return InstanceHolds(reference);
  }

  bool RecordHolds(const BiSymbol* userType, const void* slot, bool* heldDirectly) {
    if (userType == nullptr) return false;
    const auto* bytes = static_cast<const unsigned char*>(slot);
    for (const BiSymbol* member = userType->kindWords.type.typeMembers; member;
         member = member->sibling)
      if (ValueHolds(TypeOfSymbol(member), bytes + member->kindWords.typeMember.offset,
                     heldDirectly))
        return true;
    return false;
  }

  // The member variables of a class instance and of its base parts; each
  // instance is searched once.
  bool InstanceHolds(ObjectRef* instance) {
    if (!IsBasicClassInstance(instance)) return false;
    // This ends cycles such as two objects that refer to each other. The list lasts for the whole
    // search, across variables: a target found inside an instance ends the search, so an instance
    // met again either held nothing or is still being searched.
    for (const ObjectRef* entered : entered_)
      if (entered == instance) return false;
    entered_.push_back(instance);
    const BiSymbol* classSymbol = instance->classDeclaration;
    const auto* data = reinterpret_cast<const unsigned char*>(instance->handle);
    for (BiSymbol* member = classSymbol->kindWords.type.memberVariables; member;
         member = member->sibling) {
      // A separate flag keeps the caller's heldDirectly false for a target found inside an object.
      // If a variable refers to A, A's member to B and B's member to the target, only the level of
      // B sees this flag set, so the recorded member and container are those of B.
      bool memberHoldsItself = false;
      if (!ValueHolds(TypeOfSymbol(member), data + member->kindWords.variable.offset,
                      &memberHoldsItself))
        continue;
      if (memberHoldsItself) {
        innerHolder_ = member;
        container_ = instance;
      }
      return true;
    }
    // Base parts are instances of their own, referred to from the derived instance's data at the
    // entry's offset; a target found there records the base part as the container.
    for (const BaseClassEntry* base = classSymbol->bases; base; base = base->next)
      if (InstanceHolds(ObjectInSlot(data + base->offset))) return true;
    return false;
  }

  ObjectRef* target_;
  std::vector<const ObjectRef*> entered_;
  BiSymbol* innerHolder_ = nullptr;
  ObjectRef* container_ = nullptr;  // the instance whose member holds the target
};

bool IsModuleVariable(const BiSymbol* symbol) {
  return symbol->kind == kSymbolVariable &&
         (symbol->storageClass == kStoragePublic || symbol->storageClass == kStorageModule) &&
         symbol->kindWords.variable.storage != nullptr;
}

// Whether the variable's value is the holder the search asks for.
bool Holds(HolderSearch& search, const BiSymbol* variable, const void* slot, int32_t mode) {
  // The mode restricts direct holds only: a variable that reaches the target through another
  // object is accepted whatever its flags.
  bool heldDirectly = false;
  if (!search.ValueHolds(TypeOfSymbol(variable), slot, &heldDirectly)) return false;
  return !heldDirectly || mode != kHolderAutoFormOnly ||
         (variable->flags & kFlagAutoFormVariable);
}

BiSymbol* FindHoldingVariable(HolderSearch& search, int32_t mode) {
  // The engine service is optional; without it the search covers module variables alone.
  if (auto next = ZuGetEngineServices().nextObjectLocal) {
    void* cursor = nullptr;
    BiSymbol* local = nullptr;
    while (void* slot = next(&cursor, &local)) {
      if (local != nullptr && Holds(search, local, slot, mode)) {
        // A walk stopped before its end leaves its cursor to the caller.
        ZuFree(cursor);
        return local;
      }
    }
  }
  for (BiSymbol* head : SymbolNameTables().others)
    for (BiSymbol* symbol = head; symbol; symbol = symbol->next)
      if (IsModuleVariable(symbol) &&
          Holds(search, symbol, symbol->kindWords.variable.storage, mode))
        return symbol;
  return nullptr;
}

bool HoldsHandle(const BiSymbol* variable, const void* slot, uintptr_t handle) {
  // Compares handles rather than references, so two references with the same handle both match.
  const auto hasHandle = [handle](const void* element) {
    const ObjectRef* reference = ObjectInSlot(element);
    return reference != nullptr && reference->handle == handle;
  };
  const ValueType value = TypeOfSymbol(variable);
  if (value.code == kTypeObject) return hasHandle(slot);
  // Variants, user Types and arrays of anything but objects are not searched here.
  if (value.code != kTypeArray || value.type == nullptr || value.type->typeCode != kTypeObject)
    return false;
  return AnyElement(value, slot,
                    [&](const void* element, const ValueType&) { return hasHandle(element); });
}

}  // namespace

// Returns the type symbol of the variable, not the variable; for an array of objects that is the
// symbol of its elements. Locals are tried only when frame data is given and the current scope is
// a procedure, because their offsets count from that frame.
BiSymbol* FindObjectVariable(uintptr_t handle, const void* frameData) {
  const BiSymbol* scope = SymbolScopeState().currentScope;
  if (frameData != nullptr && scope != nullptr && scope->kind == kSymbolProcedure) {
    const auto* frame = static_cast<const unsigned char*>(frameData);
    for (const BiSymbol* local = scope->kindWords.procedure.locals; local; local = local->sibling)
      if (local->typeSymbol != nullptr && local->storageClass == kStorageFrame &&
          HoldsHandle(local, frame + local->kindWords.variable.offset, handle))
        return local->typeSymbol;
  }
  for (BiSymbol* head : SymbolNameTables().others)
    for (BiSymbol* symbol = head; symbol; symbol = symbol->next)
      if (IsModuleVariable(symbol) && symbol->typeSymbol != nullptr &&
          HoldsHandle(symbol, symbol->kindWords.variable.storage, handle))
        return symbol->typeSymbol;
  return nullptr;
}

// When it returns NULL, none of the output arguments has been written.
BiSymbol* FindObjectHolder(ObjectRef** object, uint32_t* ownerWord, BiSymbol** classDeclaration,
                           int32_t mode) {
  ObjectRef* target = *object;
  HolderSearch search(target);
  if (BiSymbol* variable = FindHoldingVariable(search, mode)) {
    ObjectRef* found = target;
    if (ObjectRef* container = search.container()) {
      // A plain object held by a member of a form instance is reported as the form: the outputs
      // then describe the container, while the returned symbol is still the member. A target with
      // a form base is reported as itself.
      const bool formHoldsPlainObject = FindFormBase(container->classDeclaration) != nullptr &&
                                        FindFormBase(target->classDeclaration) == nullptr;
      if (formHoldsPlainObject) found = container;
    }
    *object = found;
    *ownerWord = found->owner;
    *classDeclaration = found->classDeclaration;
    return search.innerHolder() != nullptr ? search.innerHolder() : variable;
  }
  // Reached when no variable qualifies. The object output then becomes the owner, while the owner
  // word and class declaration still describe the target, whose class stands in for the variable
  // as the result.
  auto findOwner = ZuGetEngineServices().findOwnerObjectRef;
  ObjectRef* owner = findOwner != nullptr ? findOwner(target) : nullptr;
  if (owner == nullptr) return nullptr;
  *ownerWord = target->owner;
  *classDeclaration = target->classDeclaration;
  *object = owner;
  return target->classDeclaration;
}
