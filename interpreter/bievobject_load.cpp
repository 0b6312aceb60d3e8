#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievobject_internal.h"
#include "interpreter/bievprim.h"
#include "symbols/biclass.h"
#include "symbols/bisym_objects.h"
#include "symbols/opcodes.h"

// Load and Unload of object variables. There is no window layer, so no
// form class has load or unload events: loading a form creates its
// instance and marks it loaded, unloading destroys the instance.

namespace {

bool IsRegistryObject(const ObjectRef* ref) {
  return ref && ref->classDeclaration && (ref->classDeclaration->flags & kFlagExternal);
}

bool IsFormLike(BiSymbol* classSymbol) {
  return classSymbol && FindFormBase(classSymbol) != nullptr;
}

// A registry object without instance gets a new one from its class object.
void ReloadRegistryObject(ObjectRef** variable) {
  ObjectRef* ref = *variable;
  if (ref->handle) RaiseError(kAlreadyLoaded);
  auto construct = GetObjectRefServices().constructRegistryInstance;
  uintptr_t handle = construct ? construct(ref->classDeclaration) : 0;
  if (!handle) RaiseError(kCannotLoadOrUnload);
  ObjectRef* bound = RebindObjectRef(ref, handle, ref->classDeclaration);
  // A record already bound to that handle takes the variable's use.
  if (bound != ref) ObjectRefAddUse(bound);
  bound->count |= ObjectRefOwnsInstance;
  *variable = bound;
}

bool Load(EvalRegisters& r) {
  BiSymbol* variable = ObjectSymbol(*r.pc++);
  auto** slot = static_cast<ObjectRef**>((--r.top)->address);
  LoadObjectInstance(slot, variable ? ClassOfValue(variable) : nullptr);
  return true;
}

// Only registry objects and forms are unloaded; anything else is left alone.
bool Unload(EvalRegisters& r) {
  auto** slot = static_cast<ObjectRef**>((--r.top)->address);
  ObjectRef* ref = *slot;
  if (ref && (IsRegistryObject(ref) || IsFormLike(ref->classDeclaration))) UnloadObject(slot);
  return true;
}

}  // namespace

void LoadForm(ObjectRef** variable, BiSymbol* formClass) {
  ObjectRef* ref = *variable;
  if (ref && ref->handle) return;
  if (ref && ref->classDeclaration) formClass = ref->classDeclaration;
  BiSymbol* constructor = nullptr;
  if (IsFormLike(formClass) && !(formClass->flags & kFlagExternal))
    constructor = formClass->kindWords.type.constructor;
  if (!constructor) {
    RaiseError(kCannotLoadOrUnload);
    return;
  }
  if (!ref) {
    ref = FindOrCreateObjectRef(0, formClass);
    if (!ref) return;
    ObjectRefAddUse(ref);
    ref->count |= ObjectRefOwnsInstance;
    *variable = ref;
  }
  ExecuteProcedure(constructor, nullptr, variable, nullptr, nullptr, nullptr, true);
}

void LoadObjectInstance(ObjectRef** variable, BiSymbol* classSymbol) {
  if (IsRegistryObject(*variable)) {
    ReloadRegistryObject(variable);
    return;
  }
  ObjectRef* ref = *variable;
  if (ref && IsFormLike(ref->classDeclaration)) classSymbol = ref->classDeclaration;
  if (!IsFormLike(classSymbol)) RaiseError(kCannotLoadOrUnload);
  LoadForm(variable, classSymbol);
  if (*variable) (*variable)->count |= ObjectRefLoaded;
}

void UnloadObject(ObjectRef** variable) {
  ObjectRef* ref = *variable;
  if (!ref) return;
  if (IsRegistryObject(ref)) {
    if (!ref->handle) RaiseError(kNoSuchElement);
    if (!(ref->count & ObjectRefOwnsInstance)) RaiseError(kNotUnloadable);
    if (auto destroy = GetObjectRefServices().destroyRegistryInstance) destroy(ref);
    ReleaseObjectRef(ref, false);
    *variable = nullptr;
    return;
  }
  if (!IsFormLike(ref->classDeclaration)) RaiseError(kNotUnloadable);
  if (!(ref->count & ObjectRefLoaded) || !ref->handle || (ref->count & ObjectRefDestroying)) return;
  ref->count &= ~ObjectRefLoaded;
  DestroyObjectInstance(ref);
}

void InstallLoadInstructions() {
  SetInstructionHandler(kOpLoad, Load);
  SetInstructionHandler(kOpUnload, Unload);
}
