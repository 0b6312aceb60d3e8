/*
 * Prepares a program's module-level objects by walking the table of other names twice, first for
 * MDI form variables and then for object variables and arrays. The second walk picks one way per
 * variable: registry binding, initializing array elements, running its initializer, or filling the
 * members of an automatic form. Procedures are run through the engine services, and where a
 * service is not set its step is skipped. Initializers get the address of the slot to fill as
 * their result, while constructors get the variable's storage as their one argument.
 */
#include "symbols/biconstruct.h"

#include "foundation/zuengine.h"
#include "symbols/biclass.h"
#include "symbols/biinitializer.h"
#include "symbols/biobjectref.h"
#include "symbols/biresolveclass.h"
#include "symbols/biscopeguard.h"
#include "symbols/bisym_table.h"
#include "symbols/bivalue_parts.h"
#include "values/biarray.h"

namespace {

void Run(BiSymbol* procedure, void** arguments, void* result) {
  if (auto run = ZuGetEngineServices().runProcedure) run(procedure, arguments, result);
}

bool IsFormLike(BiSymbol* classSymbol) {
  return classSymbol && (IsFormClass(classSymbol) || FindFormBase(classSymbol));
}

// The program test matters because the name table is not limited to one program. External
// variables and those with other storage classes, such as class members, are left out.
bool IsModuleObjectVariable(const BiSymbol* symbol, const BiSymbol* program) {
  return symbol->kind == kSymbolVariable && symbol->program == program &&
         !(symbol->flags & kFlagExternal) &&
         (symbol->storageClass == kStoragePublic || symbol->storageClass == kStorageModule) &&
         (symbol->typeCode == kTypeObject || IsObjectArray(symbol));
}

template <typename Visit>
void ForEachProgramSymbol(Visit visit) {
  // The link to the next symbol is read after the visit returns, so a visit must leave the symbol
  // alive and on its chain.
  for (BiSymbol* head : SymbolNameTables().others) {
    for (BiSymbol* symbol = head; symbol; symbol = symbol->next) visit(symbol);
  }
}

void ConstructMdiForm(BiSymbol* variable) {
  BiSymbol* classSymbol = variable->typeSymbol;
  if (!classSymbol || !IsMdiFormClass(classSymbol)) return;
  BiSymbol* constructor = classSymbol->kindWords.type.constructor;
  if (!constructor) return;
  // Holds the variable's module as the current scope until the constructor has returned.
  ModuleScopeGuard scope(variable->module);
  void* arguments[] = {variable->kindWords.variable.storage};
  Run(constructor, arguments, nullptr);
}

// An element whose reference owns its instance lets the previous run's
// object go before the initializer makes a new one. The base part of an
// object is left to the initializer's store, which lets the whole go.
void ConstructArrayElements(BiSymbol* array, void* storage) {
  const ElementRange elements = ArrayElements(array, storage);
  for (size_t i = 0; i < elements.count; ++i) {
    // A reference into the array itself, so clearing it empties the element and the initializer
    // writes straight to it.
    ObjectRef*& object = *reinterpret_cast<ObjectRef**>(elements.At(i));
    // The count field carries the ownership bit besides the uses, hence the mask here and
    // ObjectRefUses below for the number.
    if (object && !object->whole && (object->count & ObjectRefOwnsInstance)) {
      ObjectRefDropUse(object);
      if (ObjectRefUses(object) == 0) {
        if (auto release = ZuGetEngineServices().releaseObjectRef) release(object);
        // The slot is cleared so that the initializer does not find a pointer to the released
        // object. While uses remain, the object is not released and the pointer stays.
        object = nullptr;
      }
    }
    if (HasCompiledInitializer(array)) Run(array->kindWords.variable.initializer, nullptr, &object);
  }
}

void InitializeFormMembers(BiSymbol* variable) {
  BiSymbol* classSymbol = variable->typeSymbol;
  // The caller has checked that the storage and the class are there. The storage holds a pointer
  // to the reference, whose handle is the instance data; without either there is nothing to fill.
  auto* object = *static_cast<ObjectRef**>(variable->kindWords.variable.storage);
  if (!object || !object->handle) return;
  char* instance = reinterpret_cast<char*>(object->handle);
  const ZuEngineServices& services = ZuGetEngineServices();
  for (BiSymbol* member = classSymbol->kindWords.type.memberVariables; member;
       member = member->sibling) {
    if ((member->flags & kFlagDynamicArray) || !HasCompiledInitializer(member)) continue;
    // The offset counts from the start of the instance data, as PlaceClassMember assigns it.
    void* slot = instance + member->kindWords.variable.offset;
    // An array member is handed to the engine, which gets both symbol and slot, instead of having
    // its initializer run here.
    if (member->typeCode == kTypeArray) {
      if (services.allocateDeclaredArray) services.allocateDeclaredArray(member, slot);
    } else {
      Run(member->kindWords.variable.initializer, nullptr, slot);
    }
  }
}

void ConstructVariable(BiSymbol* variable) {
  ModuleScopeGuard scope(variable->module);
  void* storage = variable->kindWords.variable.storage;
  // The order of the tests decides: a declared-only variable is just resolved, even if it also has
  // an initializer. Array elements are handled one by one only when the descriptor already has
  // data.
  if (variable->flags & kFlagDeclaredOnly) {
    ResolveDeclaredSymbol(variable);
  } else if (IsObjectArray(variable) && storage && static_cast<ArrayDescriptor*>(storage)->data) {
    ConstructArrayElements(variable, storage);
  } else if (HasCompiledInitializer(variable)) {
    Run(variable->kindWords.variable.initializer, nullptr, storage);
  } else if ((variable->flags & kFlagAutoFormVariable) && storage &&
             IsFormLike(variable->typeSymbol)) {
    InitializeFormMembers(variable);
  }
}

}  // namespace

void ConstructModuleObjects(BiSymbol* program) {
  // Two passes are needed because the table is walked by bucket, not by kind, so a single pass
  // could reach other objects before an MDI form.
  ForEachProgramSymbol([&](BiSymbol* symbol) {
    if (symbol->kind == kSymbolVariable && symbol->program == program &&
        (symbol->flags & kFlagAutoFormVariable))
      ConstructMdiForm(symbol);
  });
  ForEachProgramSymbol([&](BiSymbol* symbol) {
    if (IsModuleObjectVariable(symbol, program)) ConstructVariable(symbol);
  });
}
