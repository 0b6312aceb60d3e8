/*
 * Runs symbol-table work with a chosen symbol as the current scope. Functions that need the scope
 * for their whole body hold a ScopeEntry, whose destructor restores the previous scope on each
 * return path. Reserved names hang as a linked list from the module symbol: ReserveModuleName
 * fills it, MakeNumberedName consults it and RemoveModuleSymbolInScope frees it before the symbol
 * goes.
 */
#include "engine/zwbi_scope.h"

#include <cstdio>
#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "foundation/zustrutil.h"
#include "symbols/bidestroy.h"
#include "symbols/biimage.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "values/biarray.h"

namespace {

// Makes a symbol the current scope for the length of a C++ scope.
class ScopeEntry {
public:
  explicit ScopeEntry(BiSymbol* symbol) { SetCurrentScope(symbol); }
  ~ScopeEntry() { RestoreCurrentScope(); }
  // A copy would restore the scope twice for one SetCurrentScope.
  ScopeEntry(const ScopeEntry&) = delete;
  ScopeEntry& operator=(const ScopeEntry&) = delete;
};

// Judges the one symbol LookupName finds by its level: a name found at kScopeProgram blocks a new
// module name but not a variable name.
bool NameClashes(const char* candidate, bool moduleName) {
  const BiSymbol* found = LookupName(candidate, nullptr, 0, false, nullptr);
  if (found == nullptr) return false;
  return moduleName ? found->scopeLevel <= kScopeProgram : found->scopeLevel >= kScopeModule;
}

void FreeReservedNames(BiSymbol* module) {
  ReservedName* node = module->kindWords.module.reservedNames;
  module->kindWords.module.reservedNames = nullptr;
  while (node != nullptr) {
    ReservedName* next = node->next;
    ZuFree(node->name);
    ZuFree(node);
    node = next;
  }
}

}  // namespace

BiSymbol* EnclosingModule(BiSymbol* symbol) {
  while (symbol != nullptr && symbol->kind != kSymbolModule) symbol = symbol->parent;
  return symbol;
}

BiSymbol* EnterModuleSymbol(const char* programName, const char* moduleName, ZiDecl* module) {
  BiSymbol* symbol = EnterModuleScope(programName, moduleName);
  // On NULL there is no entered scope to restore; on success the restore below ends the one
  // EnterModuleScope left current.
  if (symbol == nullptr) return nullptr;
  SetModuleDecl(symbol, module);
  RestoreCurrentScope();
  return symbol;
}

void EnterScope(BiSymbol* symbol) { SetCurrentScope(symbol); }

void RemoveModuleSymbolInScope(BiSymbol* module) {
  ScopeEntry scope(module);
  FreeReservedNames(module);
  RemoveModuleSymbol(module);
}

BiSymbol* LookupNameInScope(BiSymbol* scope, const char* name) {
  ScopeEntry entry(scope);
  return LookupName(name, nullptr, 0, false, nullptr);
}

void WriteModuleSymbolsInScope(BiSymbol* module, ChunkStream& stream) {
  ScopeEntry scope(module);
  WriteModuleSymbols(module, stream);
}

char* MakeNumberedName(BiSymbol* scope, const char* base, bool moduleName) {
  ScopeEntry entry(scope);
  // Ten digits for the largest counter, 4294967295, plus the terminator: a 4-byte base gets 15
  // bytes.
  size_t size = strlen(base) + 11;
  auto* candidate = static_cast<char*>(ZuMalloc(size));
  if (candidate == nullptr) RaiseError(kInsufficientMemory);
  for (uint32_t counter = 1; counter != 0; ++counter) {
    snprintf(candidate, size, "%s%u", base, counter);
    if (NameClashes(candidate, moduleName)) continue;
    if (scope != nullptr && moduleName && ModuleNameExists(CurrentProgram(), candidate)) continue;
    // With add false this only tests the name, so it stays unreserved on return. A non-null scope
    // must be a module, since any other kind is answered with false for each candidate.
    if (scope != nullptr && !ReserveModuleName(scope, candidate, false)) continue;
    return candidate;
  }
  // Reached only when the counter wraps to 0 with every candidate refused.
  InternalError(-1, __LINE__, "zwbi");
}

bool ReserveModuleName(BiSymbol* module, const char* name, bool add) {
  if (module == nullptr || module->kind != kSymbolModule || name == nullptr) return false;
  ReservedName*& first = module->kindWords.module.reservedNames;
  for (const ReservedName* node = first; node != nullptr; node = node->next)
    if (NamesEqual(node->name, name)) return false;
  if (!add) return true;
  auto* node = static_cast<ReservedName*>(ZuCalloc(1, sizeof(ReservedName)));
  char* copy = ZuStrDup(name);
  if (node == nullptr || copy == nullptr) RaiseError(kInsufficientMemory);
  node->name = copy;
  // The first node's previous gives the tail without a walk. Adding A to an empty list makes
  // A.previous point at A itself; adding B then sets A.next to B and A.previous to B, while
  // B.previous keeps ZuCalloc's NULL.
  if (first == nullptr) {
    first = node;
  } else {
    first->previous->next = node;
  }
  first->previous = node;
  return true;
}

bool IsSymbolRemovable(const BiSymbol* symbol) {
  if (symbol == nullptr || (symbol->flags & kFlagGlue28) == 0) return true;
  const auto* array = static_cast<const ArrayDescriptor*>(symbol->kindWords.variable.storage);
  // The size test also keeps a zero divisor out of the count below.
  if (array == nullptr || array->data == nullptr || array->elementSize < sizeof(void*))
    return true;
  const auto* bytes = static_cast<const char*>(array->data);
  uint32_t count = array->dataSize / array->elementSize;
  for (uint32_t i = 0; i < count; ++i) {
    void* element;
    memcpy(&element, bytes + static_cast<size_t>(i) * array->elementSize, sizeof element);
    // A slot counts as occupied when it holds a pointer whose target starts with a nonzero word; a
    // pointer to a zero word is still empty.
    if (element != nullptr && *static_cast<const uintptr_t*>(element) != 0) return false;
  }
  return true;
}

int32_t DestroyDeclarationSymbol(BiSymbol* symbol) {
  // The search starts at the parent, so a module symbol is not taken as its own enclosing module.
  // A NULL symbol ends at the return of 0.
  BiSymbol* module = EnclosingModule(symbol != nullptr ? symbol->parent : nullptr);
  if (module == nullptr) return 0;
  ScopeEntry scope(module);
  if (symbol->kind == kSymbolType)
    UnlinkTypeName(symbol);
  else
    UnlinkName(symbol);
  symbol->flags &= ~kFlagDeclaredToHost;
  DestroySymbol(symbol);
  return 0;
}
