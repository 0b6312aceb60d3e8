/*
 * Releases the values and storage behind constants and variables. A constant holds either an
 * uncomputed expression tree or a finished value, and a variable holds either a stored value or a
 * storage block, with flags deciding which. When a module goes, the storage of all its variables
 * is freed in one pass first; each block pointer is then null, so destroying the variables later
 * finds nothing left to free.
 */
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "symbols/biconstpending.h"
#include "symbols/bidestroy_internal.h"
#include "symbols/biinitializer.h"
#include "symbols/biregistryconst.h"
#include "symbols/bisym_objects.h"
#include "symbols/bivalue.h"
#include "values/biarray.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

void FreeStoredValue(int32_t typeCode, unsigned char* value) {
  if (typeCode == kTypeVariant) {
    ClearVariant(reinterpret_cast<VARIANT*>(value));
  } else if (typeCode == kTypeString || typeCode == kTypeCString) {
    auto* string = reinterpret_cast<BiString*>(value);
    FreeString(string->text, string->length);
    *string = {};
  }
}

namespace {

// Decides which variables FreeModuleStorage may be applied to, both in the module-wide pass and
// for a single variable.
bool HasModuleStorage(const BiSymbol* variable) {
  return variable->storageClass != kStorageMember && variable->storageClass != kStorageFrame &&
         !(variable->flags & kFlagExternal);
}

}  // namespace

void DestroyConstantContents(BiSymbol* constant) {
  RemoveDependencyLinks(constant);
  if (IsPendingConstant(constant)) {
    // The value's expression was never computed: the constant owns its tree.
    auto free = ZuGetEngineServices().freeParseTree;
    if (free && PendingConstantExpression(constant)) free(PendingConstantExpression(constant));
    // Returning here keeps FreeStoredValue from reading the bytes of an uncomputed constant as a
    // finished String or Variant.
    return;
  }
  FreeStoredValue(constant->typeCode, constant->kindWords.constant.value);
}

void DestroyVariableContents(BiSymbol* variable) {
  RemoveDependencyLinks(variable);
  VariableWords& words = variable->kindWords.variable;
  BiSymbol* module = variable->module;
  // The module must drop its form variable now, or it would point at a freed record.
  if (module && module->kind == kSymbolModule && module->kindWords.module.formVariable == variable)
    module->kindWords.module.formVariable = nullptr;
  // The flag settles how the words are used: a stored value has no initializer, storage block or
  // declared name to release.
  if (variable->flags & kFlagStoredValue) {
    FreeStoredValue(variable->typeCode, words.storedValue);
  } else {
    if (HasCompiledInitializer(variable)) {
      DestroySymbol(words.initializer);
      words.initializer = nullptr;
    }
    // Member and frame variables that are not external match neither branch and have no storage
    // freed here.
    if (HasModuleStorage(variable)) FreeModuleStorage(variable);
    else if (variable->flags & kFlagExternal) FreeRegistryObjectStorage(variable);
    ZuFree(words.declaredName);
    words.declaredName = nullptr;
  }
  if (variable->typeCode == kTypeArray) FreeDimensions(variable);
}

void FreeModuleVariableStorage(BiSymbol* module) {
  // Symbols stay in their chains during this pass, so following `next` is enough and no restart
  // from the head is needed.
  for (BiSymbol* head : SymbolNameTables().others) {
    for (BiSymbol* variable = head; variable; variable = variable->next) {
      if (variable->module == module && variable->kind == kSymbolVariable &&
          !(variable->flags & kFlagStoredValue) && HasModuleStorage(variable))
        FreeModuleStorage(variable);
    }
  }
}

// Module arrays are always held by a descriptor.
void FreeModuleStorage(BiSymbol* variable) {
  VariableWords& words = variable->kindWords.variable;
  // A null block ends the call, so freeing the same variable twice does no harm.
  if (!words.storage) return;
  // The value is cleared while the block and, for an array, its descriptor and bounds still exist;
  // then data, bounds and block are freed in that order.
  ClearValue(variable, words.storage, variable);
  if (variable->typeCode == kTypeArray) {
    auto* descriptor = static_cast<ArrayDescriptor*>(words.storage);
    FreeArrayData(descriptor);
    ZuFree(descriptor->bounds);
  }
  ZuFree(words.storage);
  words.storage = nullptr;
  ClearObject(static_cast<int32_t>(words.storageNumber));
}
