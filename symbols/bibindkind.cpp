#include "symbols/bibindkind.h"

#include "symbols/biregistry.h"
#include "symbols/biresolveclass.h"
#include "symbols/birestorebinding.h"

namespace {

constexpr int32_t kNoSuchClass = -1;

// Puts a class library on the current module's search list for the length
// of a scope.
class SearchListEntry {
public:
  explicit SearchListEntry(ZuRefObject* library) : library_(library) {
    if (library_) RegistryUseAdapter(library_);
  }
  ~SearchListEntry() {
    if (library_) RegistryUseAdapter(nullptr);
  }
  SearchListEntry(const SearchListEntry&) = delete;
  SearchListEntry& operator=(const SearchListEntry&) = delete;

private:
  ZuRefObject* library_;
};

}  // namespace

void BindClassKind(BiSymbol* symbol) {
  RestoredSymbolBinding binding;
  SearchListEntry entry(symbol->registryOwner);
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
