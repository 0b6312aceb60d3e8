#include <initializer_list>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "symbols/bidestroy_internal.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_scope.h"

namespace {

// A type of the program's own that no module owns: the fixed-length String
// types its arrays share, and classes its procedures named before any
// module declared them. Nothing outside the program can reach them.
bool IsProgramOwnType(const BiSymbol* type, const BiSymbol* program) {
  return type->program == program && !type->parent && !type->module &&
         GetSymbolOrigin(type->flags) == kOriginOwn && !(type->flags & kFlagExternal);
}

// A registry class the program bound by name for all its modules: the
// name tables keep it (the type mapping of the registry remembers it), but
// the object number that the program's code gave it goes with the program,
// so that the program's image can be read back under the same numbers, and
// so does the program itself: a later program made at the same address
// must not take the kept class for one of its own.
bool IsProgramRegistryClass(const BiSymbol* type, const BiSymbol* program) {
  return type->program == program && !type->parent && !type->module &&
         GetSymbolOrigin(type->flags) == kOriginOwn && (type->flags & kFlagExternal) &&
         type->typeCode == kTypeObject;
}

void ForgetObjectNumber(BiSymbol* symbol);

void ForgetObjectNumbers(BiSymbol* first) {
  for (; first; first = first->sibling) ForgetObjectNumber(first);
}

// A kept registry class gives up the object numbers that the program's
// code gave it and the records it carries (its members, their accessors
// and parameters), so that a program read back under the same numbers
// finds them free; a later compile numbers them afresh.
void ForgetObjectNumber(BiSymbol* symbol) {
  if (!symbol) return;
  if (symbol->objectNumber) {
    ClearObject(symbol->objectNumber);
    symbol->objectNumber = 0;
  }
  switch (symbol->kind) {
    case kSymbolType: {
      if (symbol->typeCode != kTypeObject) return;
      TypeWords& words = symbol->kindWords.type;
      for (BiSymbol* list : {words.memberVariables, words.properties, words.methods, words.events})
        ForgetObjectNumbers(list);
      ForgetObjectNumber(words.constructor);
      ForgetObjectNumber(words.destructor);
      return;
    }
    case kSymbolProperty: {
      PropertyWords& words = symbol->kindWords.property;
      if (symbol->flags & kFlagEventOrParameterList) ForgetObjectNumbers(words.parameters);
      for (BiSymbol* accessor : {words.letAccessor, words.getAccessor, words.setAccessor})
        ForgetObjectNumber(accessor);
      return;
    }
    case kSymbolNative: ForgetObjectNumbers(symbol->kindWords.native.parameters); return;
    case kSymbolProcedure: ForgetObjectNumbers(symbol->kindWords.procedure.parameters); return;
    default: return;
  }
}

void FreeLabels(ModuleWords& words) {
  for (intptr_t i = 0; i < words.labelsInUse; ++i) {
    if (LabelRecord* label = words.labels[i]) {
      ZuFree(label->name);
      ZuFree(label);
    }
  }
  ZuFree(words.labels);
  words.labels = nullptr;
  words.labelsInUse = words.labelCapacity = 0;
}

}  // namespace

bool IsProgramImport(const BiSymbol* symbol, const BiSymbol* program) {
  if (symbol->program != program || symbol->parent || symbol->module ||
      GetSymbolOrigin(symbol->flags) != kOriginOwn || !(symbol->flags & kFlagExternal))
    return false;
  return (symbol->kind == kSymbolVariable && symbol->storageClass == kStorageModule) ||
         (symbol->kind == kSymbolNative && symbol->storageClass == kStorageNone);
}

void DestroySymbolsOfKind(BiSymbol* module, bool onlyVariables) {
  NameTables& tables = SymbolNameTables();
  DestroyPickedSymbols(tables.others, [&](const BiSymbol* symbol) {
    return symbol->module == module && (!onlyVariables || symbol->kind == kSymbolVariable);
  });
  if (onlyVariables) return;
  for (BiSymbol* head : tables.types) {
    for (BiSymbol* type = head; type; type = type->next) {
      if (type->parent == module && (type->flags & kFlagExternal)) type->parent = nullptr;
    }
  }
  DestroyPickedSymbols(tables.types,
                       [&](const BiSymbol* type) { return type->parent == module; });
}

void DestroyProgramContents(BiSymbol* program) {
  NameTables& tables = SymbolNameTables();
  DestroyPickedSymbols(tables.others,
                       [&](const BiSymbol* symbol) { return IsProgramImport(symbol, program); });
  if (auto release = ZuGetEngineServices().releaseObjectRefs) release(program);
  if (TypeTeardownActive()) {
    DestroyPickedSymbols(tables.types,
                         [&](const BiSymbol* type) { return type->program == program; });
  } else {
    DestroyPickedSymbols(tables.types,
                         [&](const BiSymbol* type) { return IsProgramOwnType(type, program); });
    for (BiSymbol* head : tables.types) {
      for (BiSymbol* type = head; type; type = type->next) {
        if (!IsProgramRegistryClass(type, program)) continue;
        ForgetObjectNumber(type);
        type->program = nullptr;
      }
    }
  }
}

// Storage goes first, then the variables: clearing values needs every
// symbol they refer to whole, and variables own the initializers among the
// other symbols.
void DestroyModuleContents(BiSymbol* module) {
  RemoveDependencyLinks(module);
  FreeModuleVariableStorage(module);
  DestroySymbolsOfKind(module, true);
  DestroySymbolsOfKind(module, false);
  ModuleWords& words = module->kindWords.module;
  ZuFree(words.defTypes);
  words.defTypes = nullptr;
  FreeLabels(words);
  BiSymbol* program = module->program;
  if (program && --program->value == 0) RemoveProgramSymbol(program);
  ScopeState& scope = SymbolScopeState();
  if (scope.declarationContext == module) scope.currentScope = scope.declarationContext = nullptr;
}
