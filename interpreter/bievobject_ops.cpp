#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievobject_internal.h"
#include "interpreter/bievprim.h"
#include "interpreter/bievsupport.h"
#include "symbols/biclass.h"
#include "symbols/bisym_objects.h"
#include "symbols/opcodes.h"
#include "values/bivariant.h"

// The object instructions: Object loads, stores and constant stores of
// module, frame, by-reference and indirect variables; New, member access,
// Is and its = and <> forms; the empty-slot fill; the conversions to a
// Variant and to an instance address.

namespace {

// Where the Object is: module storage, the frame, a reference in the frame.
ObjectRef** ModuleSlot(EvalRegisters& r) {
  auto* storage = static_cast<uint8_t*>(ObjectStorage(r.pc[0]));
  if (!storage) RaiseError(kInternalError);
  int32_t offset = r.pc[1];
  r.pc += 2;
  return reinterpret_cast<ObjectRef**>(storage + offset);
}

ObjectRef** FrameSlot(EvalRegisters& r) {
  return reinterpret_cast<ObjectRef**>(r.locals + *r.pc++);
}

ObjectRef** RefSlot(EvalRegisters& r) {
  uint8_t* base;
  std::memcpy(&base, r.locals + r.pc[0], sizeof base);
  int32_t offset = r.pc[1];
  r.pc += 2;
  return reinterpret_cast<ObjectRef**>(base + offset);
}

void PushObject(EvalRegisters& r, ObjectRef* ref) {
  *r.top = {};
  (r.top++)->object = ref;
}

// A pushed copy of the slot's reference holds a use of its own.
void PushCopy(EvalRegisters& r, ObjectRef** slot) {
  ObjectRef* ref = *slot;
  if (ref) ObjectRefAddUse(ref);
  PushObject(r, ref);
}

// Nothing: a new record without an instance, of one use.
ObjectRef* NewNothing() {
  ObjectRef* ref = FindOrCreateObjectRef(0, nullptr);
  if (ref) ObjectRefAddUse(ref);
  return ref;
}

// The inline Object constant can only be Nothing (a word 0).
ObjectRef* ReadObjectConstant(EvalRegisters& r) {
  if (*r.pc++ != 0) RaiseError(kInternalError);
  return NewNothing();
}

bool LoadModule(EvalRegisters& r) {
  PushCopy(r, ModuleSlot(r));
  return true;
}
bool LoadFrame(EvalRegisters& r) {
  PushCopy(r, FrameSlot(r));
  return true;
}
bool LoadRef(EvalRegisters& r) {
  PushCopy(r, RefSlot(r));
  return true;
}
bool LoadIndirect(EvalRegisters& r) {
  auto* address = static_cast<uint8_t*>((--r.top)->address) + *r.pc++;
  PushCopy(r, reinterpret_cast<ObjectRef**>(address));
  return true;
}

bool StoreModule(EvalRegisters& r) {
  ObjectRef** slot = ModuleSlot(r);
  AssignObject(slot, (--r.top)->object);
  return true;
}
bool StoreFrame(EvalRegisters& r) {
  ObjectRef** slot = FrameSlot(r);
  AssignObject(slot, (--r.top)->object);
  return true;
}
bool StoreRef(EvalRegisters& r) {
  ObjectRef** slot = RefSlot(r);
  AssignObject(slot, (--r.top)->object);
  return true;
}
// The value is on top, the address below it.
bool StoreIndirect(EvalRegisters& r) {
  int32_t offset = *r.pc++;
  r.top -= 2;
  auto* address = static_cast<uint8_t*>(r.top[0].address) + offset;
  AssignObject(reinterpret_cast<ObjectRef**>(address), r.top[1].object);
  return true;
}

bool SetModule(EvalRegisters& r) {
  ObjectRef** slot = ModuleSlot(r);
  AssignObject(slot, ReadObjectConstant(r));
  return true;
}
bool SetFrame(EvalRegisters& r) {
  ObjectRef** slot = FrameSlot(r);
  AssignObject(slot, ReadObjectConstant(r));
  return true;
}

bool PushNothing(EvalRegisters& r) {
  PushObject(r, ReadObjectConstant(r));
  return true;
}

// A registry class is constructed through its class object; a BASIC class
// runs its creation procedure, which gives the new reference.
ObjectRef* CreateInstance(BiSymbol* classSymbol) {
  if (classSymbol->flags & kFlagExternal) {
    auto construct = GetObjectRefServices().constructRegistryInstance;
    uintptr_t handle = construct ? construct(classSymbol) : 0;
    if (!handle) {
      RaiseError(kCannotLoadOrUnload);
      return nullptr;
    }
    ObjectRef* ref = FindOrCreateObjectRef(handle, classSymbol);
    if (!ref) return nullptr;
    ObjectRefAddUse(ref);
    ref->count |= ObjectRefOwnsInstance;
    return ref;
  }
  BiSymbol* constructor = classSymbol->kindWords.type.constructor;
  if (!constructor) {
    RaiseError(kCannotLoadOrUnload);
    return nullptr;
  }
  ObjectRef* ref = nullptr;
  ExecuteProcedure(constructor, nullptr, &ref, nullptr, nullptr, nullptr, true);
  return ref;
}

bool NewObject(EvalRegisters& r) {
  BiSymbol* symbol = ObjectSymbol(*r.pc++);
  PushObject(r, IsClassSymbol(symbol) ? CreateInstance(symbol) : nullptr);
  return true;
}

// The object a member is used on: flag 0 the reference on top; otherwise
// the Object variable of a form class whose address is on top, its form
// created first when it has none.
bool MemberObject(EvalRegisters& r) {
  ValueCell* cell = r.top - 1;
  if (*r.pc++ != 0) {
    BiSymbol* formClass = ObjectSymbol(*r.pc++);
    auto** variable = static_cast<ObjectRef**>(cell->address);
    LoadForm(variable, formClass);
    *cell = {};
    cell->object = *variable;
    if (cell->object) ObjectRefAddUse(cell->object);
  }
  ObjectRef* ref = cell->object;
  if (!ref || !ref->handle) {
    cell->object = nullptr;
    DropObjectUse(ref);
    RaiseError(kObjectNotSet);
  }
  return true;
}

// Is, = and <>: the same record or the same instance; both uses dropped.
bool SameObjects(EvalRegisters& r) {
  r.top -= 2;
  ObjectRef* left = r.top[0].object;
  ObjectRef* right = r.top[1].object;
  const uintptr_t leftHandle = left ? left->handle : 0;
  const uintptr_t rightHandle = right ? right->handle : 0;
  bool same = left == right || leftHandle == rightHandle;
  if (r.opcode == kOpNotEqualObject) same = !same;
  r.top[0] = {};
  r.top[1] = {};
  DropObjectUse(left);
  DropObjectUse(right);
  (r.top++)->integer = same ? -1 : 0;
  return true;
}

// Gives the empty Object slot at the address on top a record of its own.
bool EnsureObjectRef(EvalRegisters& r) {
  auto** slot = static_cast<ObjectRef**>(r.top[-1].address);
  if (*slot) return true;
  ObjectRef* ref = FindOrCreateObjectRef(0, nullptr);
  if (!ref) return true;
  ObjectRefAddUse(ref);
  ref->count |= ObjectRefOwnsInstance;
  *slot = ref;
  return true;
}

bool ObjectToVariant(EvalRegisters& r) {
  ObjectRef* ref = r.top[-1].object;
  VARIANT& wrapped = r.top[-1].variant;
  VariantInit(&wrapped);
  wrapped.vt = VT_OBJECTREF;
  wrapped.byref = ref;
  return true;
}

// The address of the instance data plus the offset. The address lives on
// in the statement, so the cell's use goes as DropUseAtStatementEnd says.
bool ObjectAddress(EvalRegisters& r) {
  int32_t offset = *r.pc++;
  ValueCell* cell = r.top - 1;
  ObjectRef* ref = cell->object;
  if (!ref || !ref->handle) {
    cell->object = nullptr;
    DropObjectUse(ref);
    RaiseError(kObjectNotSet);
    return true;
  }
  DropUseAtStatementEnd(ref);
  *cell = {};
  cell->address = reinterpret_cast<uint8_t*>(ref->handle) + offset;
  return true;
}

}  // namespace

void DropUseAtStatementEnd(ObjectRef* ref) {
  if (ObjectRefUses(ref) == 1 &&
      (IsBasicClass(ref->classDeclaration) || (ref->count & ObjectRefOwnsInstance)))
    AddTemporary(&CurrentFrame()->temporaries, kTypeObject)->value.object = ref;
  else
    ObjectRefDropUse(ref);
}

void InstallObjectInstructions() {
  SetInstructionHandler(kOpLoadModuleObject, LoadModule);
  SetInstructionHandler(kOpLoadFrameObject, LoadFrame);
  SetInstructionHandler(kOpLoadRefObject, LoadRef);
  SetInstructionHandler(kOpLoadIndirectObject, LoadIndirect);
  SetInstructionHandler(kOpStoreModuleObject, StoreModule);
  SetInstructionHandler(kOpStoreFrameObject, StoreFrame);
  SetInstructionHandler(kOpStoreRefObject, StoreRef);
  SetInstructionHandler(kOpStoreIndirectObject, StoreIndirect);
  SetInstructionHandler(kOpSetModuleObject, SetModule);
  SetInstructionHandler(kOpSetFrameObject, SetFrame);
  SetInstructionHandler(kOpConstantObject, PushNothing);
  SetInstructionHandler(kOpNew, NewObject);
  SetInstructionHandler(kOpMemberObject, MemberObject);
  SetInstructionHandler(kOpIs, SameObjects);
  SetInstructionHandler(kOpEqualObject, SameObjects);
  SetInstructionHandler(kOpNotEqualObject, SameObjects);
  SetInstructionHandler(kOpEnsureObjectRef, EnsureObjectRef);
  SetInstructionHandler(kOpToVariantFromObject, ObjectToVariant);
  SetInstructionHandler(kOpObjectAddress, ObjectAddress);
}
