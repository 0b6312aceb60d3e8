/*
 * Keeps declaration records and array bounds in singly linked lists while a statement is read, and
 * frees what is still pending. The head's `last` points to the tail, so appending needs no walk.
 * PendingDeclarations is the shared state: two functions free what it holds and clear it, while
 * ForgetPendingVariables only drops the pointer and frees nothing.
 */
#include "compiler/bimemory.h"
#include "compiler/biparse.h"
#include "foundation/zualloc.h"
#include "symbols/bidestroy.h"
#include "symbols/bisym_table.h"

// Declaration and dimension lists, and the lists the parser keeps while a
// statement is read.

DeclarationRecord* NewDeclarationRecord(BiSymbol* symbol) {
  auto* record = static_cast<DeclarationRecord*>(CompilerAllocZeroed(sizeof(DeclarationRecord)));
  record->symbol = symbol;
  return record;
}

// Only the returned head is valid for the next call, because a null list makes the record itself
// the head. The record joins alone: its `next` is cleared, which would cut off a chain behind it.
DeclarationRecord* AppendDeclaration(DeclarationRecord* list, DeclarationRecord* record) {
  record->last = nullptr;
  record->next = nullptr;
  if (!list) {
    record->last = record;
    return record;
  }
  list->last->next = record;
  list->last = record;
  return list;
}

DimensionNode* AppendDimension(DimensionNode* list, DimensionNode* dimension) {
  dimension->next = nullptr;
  dimension->last = nullptr;
  if (!list) {
    dimension->last = dimension;
    return dimension;
  }
  list->last->next = dimension;
  list->last = dimension;
  return list;
}

void FreeDimensionList(DimensionNode* list) {
  while (list) {
    DimensionNode* next = list->next;
    ZuFree(list);
    list = next;
  }
}

void ForgetPendingVariables() { PendingDeclarations.variables = nullptr; }

namespace {

// Whether a record before this one names the same symbol ("Dim a, a").
bool NamedEarlier(const DeclarationRecord* list, const DeclarationRecord* record) {
  for (const DeclarationRecord* earlier = list; earlier != record; earlier = earlier->next)
    if (earlier->symbol == record->symbol) return true;
  return false;
}

}  // namespace

// A symbol named twice in the list is destroyed once.
void FreePendingVariables(bool freeSymbols) {
  DeclarationRecord* const list = PendingDeclarations.variables;
  if (freeSymbols) {
    // Symbols go before any record is freed, since NamedEarlier still walks the earlier records.
    // It compares pointers only, so a symbol already destroyed is not read.
    for (DeclarationRecord* record = list; record; record = record->next) {
      if (record->symbol && !NamedEarlier(list, record)) {
        UnlinkName(record->symbol);
        DestroySymbol(record->symbol);
      }
    }
  }
  DeclarationRecord* record = list;
  PendingDeclarations.variables = nullptr;
  while (record) {
    DeclarationRecord* next = record->next;
    ZuFree(record);
    record = next;
  }
}

void FreePendingBounds() {
  FreeDimensionList(PendingDeclarations.bounds);
  PendingDeclarations.bounds = nullptr;
}
