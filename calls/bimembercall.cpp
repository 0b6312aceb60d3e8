#include "calls/bimembercall.h"

#include "calls/bibasepart.h"
#include "calls/bidefaultproperty.h"
#include "calls/bimemberaccess.h"
#include "calls/bimemberbinding.h"
#include "calls/bigeneralcall_internal.h"
#include "calls/biprepareargs.h"
#include "calls/biregistrydefault.h"
#include "calls/biregistrymembercall.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"
#include "symbols/biclass.h"
#include "symbols/biobjectref.h"
#include "symbols/bisym_objects.h"
#include "symbols/callkinds.h"
#include "values/typecodes.h"

namespace {

bool IsRegistryClass(const BiSymbol* classSymbol) {
  return classSymbol && (classSymbol->flags & kFlagExternal);
}

bool IsUserType(const BiSymbol* classSymbol) {
  return classSymbol && classSymbol->kind == kSymbolType && !IsClassSymbol(classSymbol);
}

// The use that the object's cell (the top one, wherever the cells move)
// holds goes with the cell to the callee; a call that fails before gives
// it up.
class ObjectCellGuard {
public:
  explicit ObjectCellGuard(ValueCell** top) : top_(top) {}
  ~ObjectCellGuard() {
    ValueCell* cell = *top_ - 1;
    if (handedOn_ || !cell->object) return;
    ObjectRef* ref = cell->object;
    cell->object = nullptr;
    DropUseAtStatementEnd(ref);
  }
  ObjectCellGuard(const ObjectCellGuard&) = delete;
  ObjectCellGuard& operator=(const ObjectCellGuard&) = delete;
  int32_t* HandedOn(int32_t* pc) {
    handedOn_ = true;
    return pc;
  }

private:
  ValueCell** top_;
  bool handedOn_ = false;
};

// The argument cells below the object's, until the call takes them: a call
// that fails before (no such member, a result it cannot give) lets go of
// them.
class UntakenArguments {
public:
  UntakenArguments(ValueCell* cells, int32_t n, const int32_t* typeWords)
      : cells_(cells), n_(n), typeWords_(typeWords) {}
  ~UntakenArguments() {
    if (!taken_) ReleaseUntakenArguments(cells_, n_, typeWords_);
  }
  UntakenArguments(const UntakenArguments&) = delete;
  UntakenArguments& operator=(const UntakenArguments&) = delete;
  void Taken() { taken_ = true; }

private:
  ValueCell* cells_;
  int32_t n_;
  const int32_t* typeWords_;
  bool taken_ = false;
};

// What the value's cell owns, given up when the assignment ends.
struct ValueRelease {
  CallArgument* value;
  ~ValueRelease() { ReleaseArguments(value, 1); }
};

int32_t TextAsString(int32_t type) { return type == kTypeCString ? kTypeString : type; }

// The type of the value parameter of a Let accessor (the one after Me).
int32_t ValueParameterType(const CallCacheEntry* record) {
  return record->parameterCount > 1 ? record->parameters[1].typeCode & 0x1F : 0;
}

}  // namespace

int32_t* CallObjectMember(ThreadState* state, const int32_t* instruction, int32_t* pc,
                          ValueCell** top, int32_t n, int32_t kind, GeneralCallEntry* entry) {
  const int32_t flag = *pc++;
  BiSymbol* member = kind == kCallMember ? ObjectSymbol(*pc++) : nullptr;
  const int32_t* typeWords = pc;
  pc += n;
  const int32_t expected = *pc++ & ~kTypeByRefTemp;
  // The result size: a registry callee writes a block of it; a BASIC
  // callee makes its own result block.
  const int32_t resultSize = *pc++;
  if (n < 1 || (kind == kCallMember && !member) || (kind != kCallMember && n != 2))
    InternalError(-1, __LINE__, "bievcall");
  ValueCell* cells = *top - n;
  ValueCell* objectCell = *top - 1;
  if ((typeWords[n - 1] & 0x1F) != kTypeObject) InternalError(-1, __LINE__, "bievcall");
  ObjectCellGuard guard(top);
  UntakenArguments arguments(cells, n - 1, typeWords);
  ObjectRef* ref = objectCell->object;
  if (!ref || !ref->handle) RaiseError(kObjectNotSet);
  BiSymbol* objectClass = ref->classDeclaration;
  if (!objectClass) InternalError(-1, __LINE__, "bievcall");

  if (kind == kCallMember && IsRegistryClass(objectClass)) {
    // The registry call takes the object's cell over.
    arguments.Taken();
    guard.HandedOn(pc);
    CallRegistryMember(state, instruction, member, flag, n, typeWords, expected, resultSize, top,
                       entry->nativeStackShort);
    return pc;
  }
  BoundMember bound;
  if (kind == kCallMember) {
    if (IsUserType(objectClass)) {
      arguments.Taken();
      return guard.HandedOn(AccessDataMember(member, cells, n, typeWords, expected, top, pc));
    }
    BiSymbol* registryBase = nullptr;
    bound = BindMember(objectClass, member, expected, &registryBase);
    if (registryBase) {
      // The registry member is called on the object's part of its class,
      // with that part's connection.
      MoveToPart(objectCell, registryBase);
      arguments.Taken();
      guard.HandedOn(pc);
      CallRegistryMember(state, instruction, member, flag, n, typeWords, expected, resultSize, top,
                       entry->nativeStackShort);
      return pc;
    }
    if (!bound) RaiseBindFailure(member);
    if (bound->callingState == kCallingDataMember) {
      arguments.Taken();
      return guard.HandedOn(AccessDataMember(member, cells, n, typeWords, expected, top, pc));
    }
    MoveToPart(objectCell, bound->owningClass);
  } else if (IsRegistryObject(ref)) {
    // The registry class names its default property when the call runs.
    CallArgument value;
    arguments.Taken();
    TakeArguments(&value, 1, cells, typeWords);
    ValueRelease release{&value};
    if (entry->nativeStackShort) RaiseError(kStackSpace);
    AssignRegistryDefault(ref, &value.cell, typeWords[0] & 0x1F, flag == 1);
    objectCell->object = nullptr;
    DropUseAtStatementEnd(ref);
    *top = cells;
    return guard.HandedOn(pc);
  } else {
    BiSymbol* let = DefaultAssignmentTarget(objectCell);
    if (!let) RaiseError(kTypeMismatch);
    if (let->kind != kSymbolProcedure || IsRegistryClass(objectCell->object->classDeclaration))
      RaiseRegistryMemberNotJoined();
    bound = BoundMember(NewBasicBinding(let, objectCell->object->classDeclaration, kAccessorLet), true);
    // The value's type must be the accessor's own unless the compiler
    // asked for a conversion.
    if (flag != 1 &&
        TextAsString(typeWords[0] & 0x1F) != TextAsString(ValueParameterType(bound.Get())))
      RaiseError(kTypeMismatch);
  }
  int32_t declared = bound->resultType;
  if (flag == 1 && (declared == kTypeInteger || declared == kTypeLong)) declared = kTypeNone;
  CheckBasicResult(declared, expected);
  arguments.Taken();
  entry->temporaries = PrepareBasicArguments(state, bound.Get(), cells, n, typeWords, top);
  entry->procedure = bound->procedure;
  entry->resultType = expected;
  return guard.HandedOn(pc);
}
