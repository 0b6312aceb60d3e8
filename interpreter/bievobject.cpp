#include "interpreter/bievobject.h"

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "interpreter/bibuiltin.h"
#include "interpreter/bievobject_internal.h"
#include "symbols/biclass.h"

namespace {

bool IsFormLikeClass(BiSymbol* classSymbol) {
  return classSymbol && FindFormBase(classSymbol) != nullptr;
}

// One use less of a BASIC object the slot holds: destroyed at the last
// use, and a form held by a module or public variable when one use is left
// (its form variable's), the slot then emptied.
void DropBasicUse(ObjectRef** slot, const BiSymbol* context) {
  ObjectRef* ref = *slot;
  ObjectRefDropUse(ref);
  const uint32_t uses = ObjectRefUses(ref);
  const bool lastFormUse = uses == 1 && context && context->storageClass < kStorageMember &&
                           IsFormLikeClass(ref->classDeclaration);
  if (uses != 0 && !lastFormUse) return;
  *slot = nullptr;
  DestroyObjectInstance(ref);
}

// A registry instance the reference owns goes to its class's destructor at
// the last use.
void DropOwnedRegistryUse(ObjectRef** slot) {
  ObjectRef* ref = *slot;
  ObjectRefDropUse(ref);
  if (ObjectRefUses(ref) != 0) return;
  if (auto destroy = GetObjectRefServices().destroyRegistryInstance) destroy(ref);
  ReleaseObjectRef(ref, false);
  *slot = nullptr;
}

// An object constant's registry instance goes back to its class; the
// record stays with the constant.
void ReturnConstantInstance(ObjectRef* ref) {
  if (auto hand = GetObjectRefServices().returnRegistryInstance) hand(ref);
  ReleaseObjectConnection(ref);
  ReleaseEventSinks(ref);
  ReleaseObjectAux(ref);
}

void ReleaseHeld(ObjectRef** slot, BiSymbol* context, bool autoForm) {
  ObjectRef* ref = *slot;
  if (!ref->handle) {
    if (autoForm) {
      // The empty form object that the slot was refilled with goes with it.
      ObjectRefDropUse(ref);
      if (ObjectRefUses(ref) == 0) ReleaseObjectRef(ref, false);
      *slot = nullptr;
    } else {
      DropBasicUse(slot, context);
    }
    return;
  }
  if (context && (context->flags & kFlagRegistryObjectConstant)) {
    ReturnConstantInstance(ref);
  } else if (IsBasicClass(ref->classDeclaration)) {
    DropBasicUse(slot, context);
  } else if (!autoForm && (ref->count & ObjectRefOwnsInstance)) {
    DropOwnedRegistryUse(slot);
  }
}

// A BASIC class instance, a record without instance, or a registry
// instance whose class object can destroy it.
bool CanDestroy(const ObjectRef* ref) {
  if (!ref->handle || IsBasicClass(ref->classDeclaration)) return true;
  return ref->classDeclaration && GetObjectRefServices().destroyRegistryInstance;
}

}  // namespace

void DropObjectUse(ObjectRef* ref) {
  if (!ref) return;
  ObjectRefDropUse(ref);
  if (ObjectRefUses(ref) != 0) return;
  if (!CanDestroy(ref)) {
    ObjectRefAddUse(ref);
    RaiseError(kCannotLoadOrUnload);
    return;
  }
  if (!ref->handle || IsBasicClass(ref->classDeclaration)) {
    DestroyObjectInstance(ref);
    return;
  }
  GetObjectRefServices().destroyRegistryInstance(ref);
  ReleaseObjectRef(ref, false);
}

void AssignObject(ObjectRef** variable, ObjectRef* ref) {
  ObjectRef* old = *variable;
  if (old == ref) {
    if (ref) ObjectRefDropUse(ref);
    return;
  }
  // An instance that cannot go stays in the variable; the new reference is not taken.
  if (old && ObjectRefUses(old) == 1 && !CanDestroy(old)) {
    DropObjectUse(ref);
    RaiseError(kCannotLoadOrUnload);
    return;
  }
  *variable = ref;
  DropObjectUse(old);
}

void ReleaseObjectValue(BiSymbol*, ObjectRef** slot, BiSymbol* context) {
  if (!slot) return;
  const bool autoForm = context && (context->flags & kFlagAutoFormVariable);
  if (*slot) ReleaseHeld(slot, context, autoForm);
  if (!*slot && autoForm && IsFormLikeValue(context)) {
    ObjectRef* fresh = FindOrCreateObjectRef(0, ClassOfValue(context));
    if (!fresh) return;
    ObjectRefAddUse(fresh);
    *slot = fresh;
  }
}

void* ZbiBuiltIn_AllocZeroed(int32_t size) {
  return ZuCalloc(1, size > 0 ? static_cast<size_t>(size) : 1);
}

ObjectRef* NewClassInstance(BiSymbol* classSymbol, int32_t size, ObjectRef* reference) {
  void* instance = ZbiBuiltIn_AllocZeroed(size);
  if (!instance) {
    RaiseError(kInsufficientMemory);
    return reference;
  }
  const auto handle = reinterpret_cast<uintptr_t>(instance);
  if (reference) return RebindObjectRef(reference, handle, classSymbol);
  ObjectRef* ref = FindOrCreateObjectRef(handle, classSymbol);
  if (!ref) {
    ZuFree(instance);
    return nullptr;
  }
  ObjectRefAddUse(ref);
  ref->count |= ObjectRefOwnsInstance;
  return ref;
}

void InstallObjectReferences() {
  ZuEngineServices services = ZuGetEngineServices();
  services.findOrCreateObjectRef = FindOrCreateObjectRef;
  services.findOwnerObjectRef = [](ObjectRef* object) {
    BiSymbol* member = nullptr;
    return FindOwnerObjectRef(&object, &member);
  };
  services.releaseObjectValue = ReleaseObjectValue;
  services.releaseObjectRef = [](ObjectRef* object) { ReleaseObjectRef(object, false); };
  services.releaseObjectRefs = [](BiSymbol* owner) {
    if (owner->kind == kSymbolType)
      ReleaseObjectRefsOfClass(owner);
    else
      ReleaseObjectRefsOfModule(owner);
  };
  ZuSetEngineServices(services);
  RegisterBuiltIn<BuiltInSlot::New>(ZbiBuiltIn_AllocZeroed);
  InstallObjectInstructions();
  InstallLoadInstructions();
}
