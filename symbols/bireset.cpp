/*
 * Readies module variables and cached call bindings for the next run. ResetModuleSymbols makes the
 * module current and goes through lists gathered for its program; it walks the whole name tables
 * instead when there is no module or program, or when the reset itself changed the tables. The
 * lists are shared between calls and hold plain symbol pointers, so they count only while the
 * tables' change count stands still. ReleaseCallCaches descends from classes through their members
 * and properties to the procedures that hold the bindings.
 */
#include "symbols/bireset.h"

#include <cstring>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "foundation/zuengine.h"
#include "platform/oleauto.h"
#include "symbols/biclass.h"
#include "symbols/biscopeguard.h"
#include "symbols/bisym_table.h"
#include "symbols/bivalue.h"
#include "symbols/bivalue_parts.h"
#include "values/biarray.h"

namespace {

// Members of a class are chained by sibling, whereas the name tables chain by next.
void ReleaseListCallCaches(BiSymbol* first) {
  for (BiSymbol* member = first; member; member = member->sibling) ReleaseCallCaches(member);
}

// Module arrays are always held by a descriptor.
void ResetModuleVariable(BiSymbol* variable) {
  void* storage = variable->kindWords.variable.storage;
  if (!storage) return;
  // Must come before the zeroing below, which would overwrite whatever the value still refers to.
  ClearValue(variable, storage, variable);
  if (variable->typeCode == kTypeObject || IsObjectArray(variable)) return;
  if (variable->typeCode == kTypeArray) {
    auto* descriptor = static_cast<ArrayDescriptor*>(storage);
    if (descriptor->data) ClearArrayData(descriptor);
  } else if (variable->typeCode == kTypeVariant) {
    // VariantInit only marks the value empty and releases nothing, so it relies on the ClearValue
    // above.
    VariantInit(static_cast<VARIANT*>(storage));
  } else if (variable->size > 0) {
    std::memset(storage, 0, static_cast<size_t>(variable->size));
  }
}

void ResetSymbol(BiSymbol* symbol, bool unbind) {
  switch (symbol->kind) {
    case kSymbolRoutine:
      // Dropped even without unbind, unlike the call caches below.
      symbol->kindWords.routine.resolvedEntry = nullptr;
      break;
    case kSymbolType:
    case kSymbolProcedure:
    case kSymbolNative:
    case kSymbolProperty:
      if (unbind) ReleaseCallCaches(symbol);
      break;
    case kSymbolVariable:
      // Variables of any other storage class keep their values.
      if (symbol->storageClass == kStoragePublic || symbol->storageClass == kStorageModule)
        ResetModuleVariable(symbol);
      break;
    default:
      break;
  }
}

// A symbol without a module belongs to every module of its program, so it is reset with each of
// them. With a null module the first test falls away and only the external rule decides.
bool BelongsToReset(const BiSymbol* symbol, const BiSymbol* module) {
  if (module && !((symbol->module == module || !symbol->module) &&
                  symbol->program == module->program))
    return false;
  return !(symbol->flags & kFlagExternal) || symbol->kind == kSymbolNative;
}

void ResetFromTables(BiSymbol* module, bool unbind) {
  NameTables& tables = SymbolNameTables();
  for (BiSymbol* head : tables.others) {
    for (BiSymbol* symbol = head; symbol; symbol = symbol->next) {
      if (BelongsToReset(symbol, module)) ResetSymbol(symbol, unbind);
    }
  }
  if (!unbind) return;
  for (BiSymbol* head : tables.types) {
    for (BiSymbol* type = head; type; type = type->next) {
      // Types are taken by program, not by module: resetting one module with unbind releases the
      // call caches of all types of its program.
      if (!module || type->program == module->program) ReleaseCallCaches(type);
    }
  }
}

// A program's symbols in the tables, gathered by a walk of every chain: a
// procedure run again and again resets its modules after each run, and
// the tables hold every program's names.
struct ProgramSymbols {
  std::vector<BiSymbol*> others;
  std::vector<BiSymbol*> types;
};

// Gathered lists, valid while the tables' count of changes stays as it was.
struct GatheredPrograms {
  uint64_t changes = 0;
  std::unordered_map<const BiSymbol*, ProgramSymbols> programs;
};

GatheredPrograms& Gathered() {
  static GatheredPrograms gathered;
  return gathered;
}

const ProgramSymbols& SymbolsOf(const BiSymbol* program) {
  const NameTables& tables = SymbolNameTables();
  GatheredPrograms& gathered = Gathered();
  // One change anywhere drops the lists of all programs, because a pointer in them may belong to a
  // symbol that has left the tables.
  if (gathered.changes != tables.changes) {
    gathered.programs.clear();
    gathered.changes = tables.changes;
  }
  // Finds or inserts in one step. A program without symbols gets empty lists too, and is not
  // gathered again until the tables change.
  auto [found, added] = gathered.programs.try_emplace(program);
  ProgramSymbols& symbols = found->second;
  if (!added) return symbols;
  for (BiSymbol* head : tables.others) {
    for (BiSymbol* symbol = head; symbol; symbol = symbol->next) {
      if (symbol->program == program) symbols.others.push_back(symbol);
    }
  }
  for (BiSymbol* head : tables.types) {
    for (BiSymbol* type = head; type; type = type->next) {
      if (type->program == program) symbols.types.push_back(type);
    }
  }
  return symbols;
}

// The reset through the program's gathered symbols; false when the reset
// itself changed the tables (a Terminate event that ran code, say), which
// leaves the rest to the walk of the tables.
bool ResetFromGathered(BiSymbol* module, bool unbind) {
  const NameTables& tables = SymbolNameTables();
  const ProgramSymbols& symbols = SymbolsOf(module->program);
  // Taken after SymbolsOf, so it is the count the lists were gathered at.
  const uint64_t gathered = tables.changes;
  for (BiSymbol* symbol : symbols.others) {
    if (!BelongsToReset(symbol, module)) continue;
    ResetSymbol(symbol, unbind);
    // Has to follow each reset directly, before the loop moves on: code run by the reset may have
    // removed symbols, or gathered anew and emptied the very list being walked.
    if (tables.changes != gathered) return false;
  }
  if (!unbind) return true;
  for (BiSymbol* type : symbols.types) {
    if (type->program != module->program) continue;
    ReleaseCallCaches(type);
    if (tables.changes != gathered) return false;
  }
  return true;
}

}  // namespace

void ResetModuleSymbols(BiSymbol* module, bool unbind) {
  ModuleScopeGuard scope(module);
  // The null tests come first because the gathered path reads the module's program. After a false
  // the table walk starts from the beginning, so symbols already done are reset a second time.
  if (module == nullptr || module->program == nullptr || !ResetFromGathered(module, unbind))
    ResetFromTables(module, unbind);
}

void ReleaseCallCacheList(BiSymbol* symbol) {
  if (!symbol->callCache) return;
  // The service sees the symbol with its list still attached; the pointer is cleared afterwards,
  // also when there is no such service.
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
        // Constructor and destructor have fields of their own beside the three member lists and
        // may be null.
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
      // A native procedure with its own entry or a calling value keeps its bindings. For the rest
      // the registry function goes as well, since it is part of what the next run binds again.
      if (words.entry || words.callingValue) break;
      ReleaseCallCacheList(symbol);
      words.registryFunction = nullptr;
      break;
    }
    case kSymbolProperty: {
      PropertyWords& words = symbol->kindWords.property;
      // A property need not have all three accessors; one that can only be read may have just the
      // get accessor.
      for (BiSymbol* accessor : {words.letAccessor, words.getAccessor, words.setAccessor}) {
        if (accessor) ReleaseCallCaches(accessor);
      }
      break;
    }
    default:
      break;
  }
}
