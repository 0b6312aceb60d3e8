/*
 * Reverses and searches symbol chains linked through `sibling` in place, allocating nothing; a
 * search compares each symbol under the name its own list knows it by.
 */
#include "symbols/bilist.h"

#include "symbols/bisym_table.h"

namespace {

// The name a list member is known by in its list.
const char* ListName(const BiSymbol* symbol) {
  if (symbol->kind == kSymbolVariable && symbol->storageClass == kStorageModule &&
      symbol->name && symbol->name[0] == '_' && !(symbol->flags & kFlagStoredValue) &&
      symbol->kindWords.variable.declaredName)
    return symbol->kindWords.variable.declaredName;
  return symbol->name;
}

}  // namespace

BiSymbol* ReverseList(BiSymbol* head, BiSymbol** newHead) {
  BiSymbol* reversed = nullptr;
  for (BiSymbol* symbol = head; symbol;) {
    // Saved first, because the next line overwrites the link; a chain A, B, C becomes C, B, A, and
    // A is returned as its tail.
    BiSymbol* next = symbol->sibling;
    symbol->sibling = reversed;
    reversed = symbol;
    symbol = next;
  }
  *newHead = reversed;
  return head;
}

BiSymbol* FindListMemberByName(BiSymbol* first, const char* name) {
  for (BiSymbol* symbol = first; symbol; symbol = symbol->sibling) {
    if (NamesEqual(ListName(symbol), name)) return symbol;
  }
  return nullptr;
}
