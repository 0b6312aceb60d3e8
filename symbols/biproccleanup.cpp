/*
 * Decides which locals hold values to release and records them in a table on the procedure's code
 * block. The test recurses between values, user Types and array elements, and the builder runs it
 * twice, once to count and once to fill.
 */
#include "symbols/biproccleanup.h"

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"

namespace {

// Whether a value of the type symbol's type holds something to release.
bool ValueNeedsCleanup(const BiSymbol* type);

bool ElementNeedsCleanup(const BiSymbol* array) {
  // Arrays of arrays are followed down to the first type that is not an array; a missing type
  // counts as nothing to release.
  const BiSymbol* element = array->typeSymbol;
  while (element && element->typeCode == kTypeArray) element = element->typeSymbol;
  return element && ValueNeedsCleanup(element);
}

bool ValueNeedsCleanup(const BiSymbol* symbol) {
  switch (symbol->typeCode) {
    case kTypeVariant:
    case kTypeObject: return true;
    case kTypeUserType: {
      // The symbol is either the Type itself, as when reached from an array, or a local or member
      // that points at its Type.
      const BiSymbol* type = symbol->kind == kSymbolType ? symbol : symbol->typeSymbol;
      return type && TypeNeedsCleanup(type);
    }
    case kTypeArray: return ElementNeedsCleanup(symbol);
    default: return false;
  }
}

bool LocalNeedsCleanup(const BiSymbol* local) {
  // A Static keeps its value between calls, so it must not be cleared on return.
  return local->storageClass != kStorageModule && ValueNeedsCleanup(local);
}

}  // namespace

bool TypeNeedsCleanup(const BiSymbol* userType) {
  for (const BiSymbol* member = userType->kindWords.type.typeMembers; member;
       member = member->sibling) {
    if (ValueNeedsCleanup(member)) return true;
  }
  return false;
}

void FreeLocalCleanupTable(CodeBlock* code) {
  auto* table = static_cast<LocalCleanupTable*>(code->localCleanupTable);
  if (table) {
    // Freed first because its address is read from the table. The symbols it lists are not owned
    // and stay.
    ZuFree(table->locals);
    ZuFree(table);
  }
  code->localCleanupTable = nullptr;
}

void BuildLocalCleanupTable(BiSymbol* procedure) {
  CodeBlock* code = procedure->kindWords.procedure.code;
  if (!code) InternalError(-1, __LINE__, "biproccleanup");
  // With the old table gone first, both early returns below leave the word null.
  FreeLocalCleanupTable(code);
  BiSymbol* const first = procedure->kindWords.procedure.locals;
  uint32_t count = 0;
  for (const BiSymbol* local = first; local; local = local->sibling) count += LocalNeedsCleanup(local);
  if (count == 0) return;
  auto* table = static_cast<LocalCleanupTable*>(ZuMalloc(sizeof(LocalCleanupTable)));
  auto* locals = static_cast<BiSymbol**>(ZuCalloc(count, sizeof(BiSymbol*)));
  if (!table || !locals) {
    ZuFree(table);
    ZuFree(locals);
    RaiseError(kInsufficientMemory);
    return;
  }
  table->count = static_cast<int32_t>(count);
  table->locals = locals;
  for (BiSymbol* local = first; local; local = local->sibling) {
    // Must be the same test as in the counting pass, since the array has room for exactly count
    // entries.
    if (LocalNeedsCleanup(local)) *locals++ = local;
  }
  code->localCleanupTable = table;
}
