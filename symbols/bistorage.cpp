/*
 * Gives a declared variable its place: a slot in the procedure's frame, a position in a class's
 * instance record, or an allocated block reached by object number. SetStorageClass checks the
 * symbol against an earlier definition, records the storage class, and then picks the path from
 * that class and the current scope. On each path a pending initial value is dealt with before the
 * place is assigned. When a block cannot be had, the variable is left without storage.
 */
#include "symbols/bistorage.h"

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "symbols/biclasslayout.h"
#include "symbols/bideplinks.h"
#include "symbols/biproc.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/zwbi_options.h"
#include "values/biarray.h"

namespace {

// These limits are what the descriptor's 16-bit element size and 8-bit dimension count can hold.
// Without the check an element of 65536 bytes would be narrowed to size 0.
constexpr int32_t kMaxElementSize = UINT16_MAX;
constexpr int32_t kMaxDimensions = UINT8_MAX;

bool IsArray(const BiSymbol* symbol) { return symbol->typeCode == kTypeArray; }
// The two classes that may replace each other when a variable is defined again.
bool IsModuleWide(int32_t storageClass) {
  return storageClass == kStorageNone || storageClass == kStoragePublic;
}

BiSymbol* CurrentProcedure() {
  BiSymbol* scope = SymbolScopeState().currentScope;
  return scope && scope->kind == kSymbolProcedure ? scope : nullptr;
}

bool ProcedureUsesName(const BiSymbol* procedure, const char* name) {
  for (const SymbolLink* link = procedure->uses; link; link = link->next) {
    if (link->symbol && NamesEqual(link->symbol->name, name)) return true;
  }
  return false;
}

// Frees the array's bounds and data first, since they are reachable only through the descriptor.
// The storage number is left as it is, for DeclareModuleStorage to reuse.
void ReleaseModuleStorage(BiSymbol* symbol) {
  VariableWords& words = symbol->kindWords.variable;
  if (IsArray(symbol) && words.storage) {
    auto* descriptor = static_cast<ArrayDescriptor*>(words.storage);
    ZuFree(descriptor->bounds);
    FreeArrayData(descriptor);
  }
  ZuFree(words.storage);
  words.storage = nullptr;
  if (symbol->registryClass) {
    const ZuEngineServices& services = ZuGetEngineServices();
    if (services.releaseBrokerObject) services.releaseBrokerObject(symbol->registryClass);
    symbol->registryClass = nullptr;
  }
}

// The checks against an earlier definition; the class is set in any case.
void CheckAndSetClass(int32_t storageClass, BiSymbol* symbol) {
  // Read before the flag is set below, so it tells of an earlier definition, not of this one.
  const bool defined = symbol->flags & kFlagDefined;
  if (storageClass == kStorageFrame) {
    if (defined) CompileError(kVariableAlreadyDefined, symbol->name);
    // Catches a name that the procedure's code has already used for some other symbol before this
    // local was declared.
    const BiSymbol* procedure = CurrentProcedure();
    if (procedure && ProcedureUsesName(procedure, symbol->name))
      CompileError(kDefinitionDuplicate);
  } else if (storageClass != kStorageMember && defined) {
    // Public after none passes, and so does the reverse. Redefining a public variable as
    // kStorageModule reports kAlreadyDefinedAsGlobal. Members skip these checks.
    if (!(IsModuleWide(symbol->storageClass) && IsModuleWide(storageClass))) {
      CompileError(storageClass == kStorageModule ? kAlreadyDefinedAsGlobal
                                                  : kVariableAlreadyDefined,
                   symbol->name);
    }
  }
  symbol->flags |= kFlagDefined;
  symbol->storageClass = storageClass;
}

// Clearing the flag makes the expression compile once. Without the engine service the flag stays
// set and the initializer remains pending.
void CompilePendingInitializer(BiSymbol* symbol) {
  const ZuEngineServices& services = ZuGetEngineServices();
  if (!(symbol->flags & kFlagInitializerPending) || !services.compileInitializer) return;
  VariableWords& words = symbol->kindWords.variable;
  words.initializer = services.compileInitializer(words.initialExpression);
  symbol->flags &= ~kFlagInitializerPending;
}

// A local's initial value, or a local array's allocation, goes into the
// procedure's body; then the local takes its frame slot.
void DeclareLocal(BiSymbol* symbol, BiSymbol* procedure) {
  const ZuEngineServices& services = ZuGetEngineServices();
  if (IsArray(symbol)) {
    if (GetOptionCompatibility()) {
      RaiseError(kLocalArraysNotSupported);
    } else {
      CompilePendingInitializer(symbol);
      // An array declared without dimensions gets no allocation in the body, only its frame slot.
      if (symbol->dimensions && services.appendDeclaredReDim) services.appendDeclaredReDim(symbol);
    }
  } else if ((symbol->flags & kFlagInitializerPending) && services.appendInitialAssignment) {
    VariableWords& words = symbol->kindWords.variable;
    services.appendInitialAssignment(symbol, words.initialExpression);
    // Cleared together with the flag, so the assignment is not appended a second time.
    words.initialExpression = nullptr;
    symbol->flags &= ~kFlagInitializerPending;
  }
  AllocateFrameSlot(symbol, procedure, false, false);
}

// The class whose instance record holds a member: its parent, or the class
// of its class module.
BiSymbol* OwningClass(const BiSymbol* member) {
  BiSymbol* parent = member->parent;
  return parent && parent->kind == kSymbolModule ? parent->typeSymbol : parent;
}

// Appends to the end of the class's member list, which keeps declaration order. A member already
// in the list returns before PlaceClassMember, so declaring it again does not give it a second
// position.
void DeclareClassMember(BiSymbol* member) {
  CompilePendingInitializer(member);
  BiSymbol* classSymbol = OwningClass(member);
  if (!classSymbol) return;
  BiSymbol** link = &classSymbol->kindWords.type.memberVariables;
  for (; *link; link = &(*link)->sibling) {
    if (*link == member) return;
  }
  *link = member;
  PlaceClassMember(classSymbol, member);
}

int32_t DimensionCount(const BiSymbol* array) {
  int32_t count = 0;
  for (const DimensionNode* node = array->dimensions; node; node = node->next) ++count;
  return count;
}

// Fills a module array's descriptor from its declaration: element size and
// type, data size, bounds as (lower, count) pairs, and zeroed data.
bool FillArrayDescriptor(ArrayDescriptor* descriptor, const BiSymbol* array) {
  const BiSymbol* element = array->typeSymbol;
  const int32_t elementSize = element ? element->size : 0;
  const int32_t dimensions = DimensionCount(array);
  if (elementSize < 0 || elementSize > kMaxElementSize || dimensions > kMaxDimensions ||
      array->size < 0) {
    CompileError(kVariableTooLarge);
    return false;
  }
  auto* bounds = static_cast<ArrayBound*>(ZuCalloc(dimensions, sizeof(ArrayBound)));
  if (!bounds) {
    CompileError(kVariableTooLarge);
    return false;
  }
  // Bounds from 1 to 5 become {1, 5}, and bounds from 0 to 5 become {0, 6}: the second number is a
  // count, not the upper bound.
  ArrayBound* bound = bounds;
  for (const DimensionNode* node = array->dimensions; node; node = node->next, ++bound)
    *bound = {node->lowerBound, node->elementCount};
  descriptor->elementSize = static_cast<uint16_t>(elementSize);
  descriptor->dataSize = static_cast<uint32_t>(array->size);
  descriptor->dimensionCount = static_cast<uint8_t>(dimensions);
  descriptor->bounds = bounds;
  descriptor->elementType = element;
  if (AllocArrayData(descriptor)) return true;
  // The bounds are released here and the descriptor by NewArrayStorage, so each is freed once.
  // Clearing the pointer leaves no stale address in the descriptor meanwhile.
  ZuFree(bounds);
  descriptor->bounds = nullptr;
  return false;
}

// A zeroed descriptor, filled unless the array is dynamic; NULL when it
// cannot be had (the error is reported).
ArrayDescriptor* NewArrayStorage(const BiSymbol* array) {
  auto* descriptor = static_cast<ArrayDescriptor*>(ZuCalloc(1, sizeof(ArrayDescriptor)));
  if (!descriptor) {
    CompileError(kVariableTooLarge);
    return nullptr;
  }
  // A dynamic array keeps the zeroed descriptor, with no bounds and no data yet.
  if (!(array->flags & kFlagDynamicArray) && !FillArrayDescriptor(descriptor, array)) {
    ZuFree(descriptor);
    return nullptr;
  }
  return descriptor;
}

void* NewVariableStorage(const BiSymbol* variable) {
  // The sign is tested before the cast, because a size of -1 would otherwise ask for 4294967295
  // bytes.
  void* block = variable->size >= 0 ? ZuCalloc(1, static_cast<uint32_t>(variable->size)) : nullptr;
  if (!block) CompileError(kVariableTooLarge);
  return block;
}

// New module storage replaces what a redefined variable had and keeps its
// object number, so p-code that names the variable reaches the new block.
void DeclareModuleStorage(BiSymbol* symbol, BiSymbol* procedure) {
  CompilePendingInitializer(symbol);
  // The old block goes before the new one is made. If the new one fails, storage stays NULL while
  // the number is kept for a later definition.
  if (symbol->kindWords.variable.storage) ReleaseModuleStorage(symbol);
  void* storage = IsArray(symbol) ? NewArrayStorage(symbol) : NewVariableStorage(symbol);
  if (!storage) return;
  VariableWords& words = symbol->kindWords.variable;
  words.storage = storage;
  const auto number = static_cast<int32_t>(words.storageNumber);
  // Zero means no number was given yet. A new number is taken in that case, or when the old one
  // cannot be pointed at the new block.
  if (!(number && PlaceObject(number, kObjectStorage, storage)))
    words.storageNumber = ObjectNumber(storage, kObjectStorage, true);
  if (procedure) LinkProcedureLocal(symbol, procedure);
}

bool IsClassScope(const BiSymbol* scope) {
  return scope && (scope->kind == kSymbolModule ||
                   (scope->kind == kSymbolType && scope->typeCode == kTypeObject));
}

}  // namespace

// The check comes first because it also records the class. The last branch relies on the numeric
// order of the storage classes: those below kStorageFrame get a block of their own. A frame
// variable declared outside a procedure matches no branch and gets no place here.
void SetStorageClass(int32_t storageClass, BiSymbol* symbol) {
  CheckAndSetClass(storageClass, symbol);
  if (storageClass == kStoragePublic || storageClass == kStorageModule) {
    if (symbol->typeCode == kTypeUserType && symbol->typeSymbol) {
      // Linked in both directions, so the dependency can be followed from the variable or from its
      // user type.
      AddUsesLink(symbol, symbol->typeSymbol);
      AddUsedByLink(symbol->typeSymbol, symbol);
    }
    // Option Base can no longer change the bounds of this array.
    if (IsArray(symbol) && symbol->module)
      symbol->module->kindWords.module.optionFlags |= kOptionBaseGiven;
  }
  BiSymbol* procedure = CurrentProcedure();
  if (procedure && storageClass == kStorageFrame) {
    DeclareLocal(symbol, procedure);
  } else if (storageClass == kStorageMember && IsClassScope(SymbolScopeState().currentScope)) {
    DeclareClassMember(symbol);
  } else if (storageClass < kStorageFrame) {
    DeclareModuleStorage(symbol, procedure);
  }
}

// Passes no procedure, so the variable does not join the locals of one being compiled. The user
// type links and the Option Base mark of SetStorageClass are not made here.
void DeclareForwardPublicStorage(BiSymbol* symbol) {
  CheckAndSetClass(kStoragePublic, symbol);
  DeclareModuleStorage(symbol, nullptr);
}

void DeclareMeVariable(BiSymbol* symbol) {
  // A constructor that the preload declared is still a routine at its head.
  BiSymbol* procedure = SymbolScopeState().currentScope;
  if (!procedure || (procedure->kind != kSymbolProcedure && procedure->kind != kSymbolRoutine))
    return;
  symbol->storageClass = kStorageFrame;
  symbol->flags |= kFlagLocal | kFlagDefined;
  // Me takes the offset held as the procedure's result offset, so no new frame slot is allocated.
  // Nothing is checked against an earlier definition.
  symbol->kindWords.variable.offset = procedure->kindWords.procedure.resultOffset;
  LinkProcedureLocal(symbol, procedure);
}
