/*
 * Detaches a symbol from the dependency graph: its records are first removed from the opposite
 * lists of its partners, then its own two lists are freed.
 */
#include "foundation/zualloc.h"
#include "symbols/bidestroy.h"

namespace {

// Takes the record of the symbol out of a list, keeping the first record's
// `last` right.
void RemoveLink(SymbolLink*& first, const BiSymbol* symbol) {
  SymbolLink* previous = nullptr;
  for (SymbolLink* link = first; link; previous = link, link = link->next) {
    if (link->symbol != symbol) continue;
    // Saved first, because taking out the first record changes which record must hold `last`.
    SymbolLink* last = first->last;
    if (previous) {
      previous->next = link->next;
    } else {
      first = link->next;
    }
    // In A, B, C, removing C makes B the last, while removing A passes C on to B.
    if (first) first->last = link == last ? previous : last;
    ZuFree(link);
    return;
  }
}

void FreeLinks(SymbolLink*& first) {
  while (SymbolLink* link = first) {
    first = link->next;
    ZuFree(link);
  }
}

}  // namespace

void RemoveDependencyLinks(BiSymbol* symbol) {
  for (const SymbolLink* link = symbol->uses; link; link = link->next) {
    // A link to itself lies on the symbol's own lists, which are freed below.
    if (link->symbol && link->symbol != symbol) RemoveLink(link->symbol->usedBy, symbol);
  }
  for (const SymbolLink* link = symbol->usedBy; link; link = link->next) {
    if (link->symbol && link->symbol != symbol) RemoveLink(link->symbol->uses, symbol);
  }
  // Must follow both loops, which read these records. The lists end up NULL, so a second call does
  // nothing.
  FreeLinks(symbol->uses);
  FreeLinks(symbol->usedBy);
}
