/*
 * Resolves a name in a type position by trying known classes, then variables, and making a class
 * only as the last resort.
 */
#include "symbols/biresolvetype.h"

#include "symbols/biclass.h"
#include "symbols/bimodulename.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym_table.h"
#include "symbols/zwbi_options.h"

BiSymbol* ResolveTypeName(const char* name, bool create) {
  // Create is false here, so an unknown name does not become a class before the variables have
  // been tried.
  if (BiSymbol* registered = GetClassByName(name, false, true)) return registered;
  if (BiSymbol* variable = FindModuleVariable(name, nullptr, nullptr)) return variable;
  if (BiSymbol* variable = FindProgramVariable(name)) return variable;
  if (GetOptionTypeCheckingStatic()) return nullptr;
  return GetClassByName(name, create, true);
}

BiSymbol* ResolveTypeNameOrControl(const char* name, bool create) {
  BiSymbol* symbol = ResolveTypeName(name, create);
  if (symbol != nullptr && IsObjectType(symbol->typeSymbol)) {
    // The lookup yields Component, which "control" stands for. The type is changed on the shared
    // symbol itself, and stays Object when no class is found.
    if (BiSymbol* control = GetClassByName("Control", create, true)) symbol->typeSymbol = control;
  }
  return symbol;
}
