#include "symbols/bibindkind.h"

#include "symbols/biregistry.h"
#include "symbols/biresolveclass.h"
#include "symbols/birestorebinding.h"

namespace {

constexpr int32_t kNoSuchClass = -1;

}  // namespace

void BindClassKind(BiSymbol* symbol) {
  RestoredSymbolBinding binding;
  RegistryAdapterScope entry(symbol->registryOwner);
  if (symbol->kind == kSymbolType && symbol->typeCode == kTypeObject) {
    // A class the registry lacks is known by name only, unless it is a
    // BASIC class defined here.
    if (RegistryImportClass(symbol->name, symbol) == kNoSuchClass &&
        !(symbol->flags & kFlagDefined))
      symbol->flags |= kFlagDeclaredOnly;
    ClassifyClassByName(symbol);
  } else if (symbol->kind == kSymbolVariable && !symbol->parent) {
    RegistryImportConstant(symbol->name, symbol);
  }
}
