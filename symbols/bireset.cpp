#include "symbols/bireset.h"

#include <cstring>
#include <initializer_list>

#include "foundation/zuengine.h"
#include "platform/oleauto.h"
#include "symbols/biclass.h"
#include "symbols/biscopeguard.h"
#include "symbols/bisym_table.h"
#include "symbols/bivalue.h"
#include "symbols/bivalue_parts.h"
#include "values/biarray.h"

namespace {

void ReleaseListCallCaches(BiSymbol* first) {
  for (BiSymbol* member = first; member; member = member->sibling) ReleaseCallCaches(member);
}

// Module arrays are always held by a descriptor.
void ResetModuleVariable(BiSymbol* variable) {
  void* storage = variable->kindWords.variable.storage;
  if (!storage) return;
  ClearValue(variable, storage, variable);
  if (variable->typeCode == kTypeObject || IsObjectArray(variable)) return;
  if (variable->typeCode == kTypeArray) {
    auto* descriptor = static_cast<ArrayDescriptor*>(storage);
    if (descriptor->data) ClearArrayData(descriptor);
  } else if (variable->typeCode == kTypeVariant) {
    VariantInit(static_cast<VARIANT*>(storage));
  } else if (variable->size > 0) {
    std::memset(storage, 0, static_cast<size_t>(variable->size));
  }
}

void ResetSymbol(BiSymbol* symbol, bool unbind) {
  switch (symbol->kind) {
    case kSymbolRoutine:
      symbol->kindWords.routine.resolvedEntry = nullptr;
      break;
    case kSymbolType:
    case kSymbolProcedure:
    case kSymbolNative:
    case kSymbolProperty:
      if (unbind) ReleaseCallCaches(symbol);
      break;
    case kSymbolVariable:
      if (symbol->storageClass == kStoragePublic || symbol->storageClass == kStorageModule)
        ResetModuleVariable(symbol);
      break;
    default:
      break;
  }
}

bool BelongsToReset(const BiSymbol* symbol, const BiSymbol* module) {
  if (module && !((symbol->module == module || !symbol->module) &&
                  symbol->program == module->program))
    return false;
  return !(symbol->flags & kFlagExternal) || symbol->kind == kSymbolNative;
}

}  // namespace

void ResetModuleSymbols(BiSymbol* module, bool unbind) {
  ModuleScopeGuard scope(module);
  NameTables& tables = SymbolNameTables();
  for (BiSymbol* head : tables.others) {
    for (BiSymbol* symbol = head; symbol; symbol = symbol->next) {
      if (BelongsToReset(symbol, module)) ResetSymbol(symbol, unbind);
    }
  }
  if (!unbind) return;
  for (BiSymbol* head : tables.types) {
    for (BiSymbol* type = head; type; type = type->next) {
      if (!module || type->program == module->program) ReleaseCallCaches(type);
    }
  }
}

void ReleaseCallCacheList(BiSymbol* symbol) {
  if (!symbol->callCache) return;
  if (auto release = ZuGetEngineServices().releaseCallCache) release(symbol);
  symbol->callCache = nullptr;
}

void ReleaseCallCaches(BiSymbol* symbol) {
  switch (symbol->kind) {
    case kSymbolType:
      if (IsClassSymbol(symbol)) {
        TypeWords& words = symbol->kindWords.type;
        ReleaseListCallCaches(words.properties);
        ReleaseListCallCaches(words.methods);
        ReleaseListCallCaches(words.events);
        if (words.constructor) ReleaseCallCaches(words.constructor);
        if (words.destructor) ReleaseCallCaches(words.destructor);
      }
      break;
    case kSymbolProcedure:
      if (symbol->kindWords.procedure.code) {
        if (auto release = ZuGetEngineServices().releaseCallPlanCache) release(symbol);
      }
      ReleaseCallCacheList(symbol);
      break;
    case kSymbolNative: {
      NativeWords& words = symbol->kindWords.native;
      if (words.entry || words.callingValue) break;
      ReleaseCallCacheList(symbol);
      words.registryFunction = nullptr;
      break;
    }
    case kSymbolProperty: {
      PropertyWords& words = symbol->kindWords.property;
      for (BiSymbol* accessor : {words.letAccessor, words.getAccessor, words.setAccessor}) {
        if (accessor) ReleaseCallCaches(accessor);
      }
      break;
    }
    default:
      break;
  }
}
