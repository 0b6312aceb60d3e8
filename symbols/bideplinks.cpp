/*
 * Builds the two dependency lists, where the first record also points to the last so that
 * appending needs no second walk.
 */
#include "symbols/bideplinks.h"

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"

namespace {

// The zeroed memory leaves `next` and `last` NULL, which ends the list at a new record.
SymbolLink* NewLink(BiSymbol* symbol) {
  auto* link = static_cast<SymbolLink*>(ZuCalloc(1, sizeof(SymbolLink)));
  if (!link) {
    RaiseError(kInsufficientMemory);
    return nullptr;
  }
  link->symbol = symbol;
  return link;
}

int32_t AddLink(SymbolLink*& list, BiSymbol* symbol) {
  if (list) {
    AddUsesEntry(list, symbol);
  } else if ((list = NewLink(symbol))) {
    // A single record is its own end; AddUsesEntry writes through `last` and would fail without
    // this.
    list->last = list;
  }
  // The result is 0 even when memory ran out; that failure is reported only through RaiseError.
  return 0;
}

}  // namespace

void AddUsesEntry(SymbolLink* first, BiSymbol* symbol) {
  for (SymbolLink* link = first; link; link = link->next) {
    if (link->symbol == symbol) return;
  }
  SymbolLink* link = NewLink(symbol);
  if (!link) return;
  first->last->next = link;
  first->last = link;
}

int32_t AddUsesLink(BiSymbol* symbol, BiSymbol* used) {
  if (!symbol || !used) return 1;
  return AddLink(symbol->uses, used);
}

int32_t AddUsedByLink(BiSymbol* symbol, BiSymbol* user) {
  if (!symbol || !user) return 1;
  return AddLink(symbol->usedBy, user);
}
