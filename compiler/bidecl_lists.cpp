#include "compiler/biparse.h"
#include "compiler/bimemory.h"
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

void FreePendingVariables(bool freeSymbols) {
  DeclarationRecord* record = PendingDeclarations.variables;
  PendingDeclarations.variables = nullptr;
  while (record) {
    DeclarationRecord* next = record->next;
    if (freeSymbols && record->symbol) {
      UnlinkName(record->symbol);
      DestroySymbol(record->symbol);
    }
    ZuFree(record);
    record = next;
  }
}

void FreePendingBounds() {
  FreeDimensionList(PendingDeclarations.bounds);
  PendingDeclarations.bounds = nullptr;
}
