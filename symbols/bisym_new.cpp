/*
 * Builds a symbol and its private copy of the name as one unit, so a caller gets both or NULL.
 */
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "foundation/zustrutil.h"
#include "symbols/bisym.h"
#include "symbols/bisym_table.h"

BiSymbol* NewSymbol(const char* name, int32_t kind) {
  NoteNameTablesChanged();
  auto* symbol = static_cast<BiSymbol*>(ZuCalloc(1, sizeof(BiSymbol)));
  char* copy = ZuStrDup(name);
  // Tested together so that one successful allocation is released when the other failed.
  if (symbol == nullptr || copy == nullptr) {
    ZuFree(symbol);
    ZuFree(copy);
    RaiseError(kInsufficientMemory);
    return nullptr;
  }
  symbol->name = copy;
  symbol->kind = kind;
  return symbol;
}
