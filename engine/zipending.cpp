/*
 * Collects the declarations announced during a compile or image read in one list for the whole
 * process. The start hook appends a record, the end hook completes it with its position, and the
 * list is then either cleared with the symbols kept or discarded together with them.
 */
#include "engine/zipending.h"

#include "engine/zwbi_scope.h"
#include "foundation/zualloc.h"
#include "foundation/zuptrarray.h"
#include "foundation/zustrutil.h"

namespace {

ZuPtrArray& PendingList() {
  static auto* list = new ZuPtrArray;
  return *list;
}

}  // namespace

void RecordPendingDeclaration(const char* name, BiSymbol* symbol) {
  // Zeroed memory leaves the end offset, line and column at 0 until the end hook fills them.
  auto* record = static_cast<PendingDeclaration*>(ZuCalloc(1, sizeof(PendingDeclaration)));
  if (!record) return;
  record->name = ZuStrDup(name ? name : "");
  record->symbol = symbol;
  // A record whose name copy or append failed is dropped whole, so each listed record has a name.
  if (!record->name || !PendingList().Append(record)) {
    ZuFree(record->name);
    ZuFree(record);
  }
}

void RecordPendingDeclarationEnd(BiSymbol* symbol, int32_t endOffset, int32_t line,
                                 int32_t column) {
  const int32_t count = PendingList().Count();
  if (count == 0) return;
  auto* last = static_cast<PendingDeclaration*>(PendingList().GetAt(count - 1));
  // After A and B are announced, an end for B is stored, while an end for A is ignored.
  if (last->symbol != symbol) return;
  last->endOffset = endOffset;
  last->line = line;
  last->column = column;
}

int32_t PendingDeclarationCount() { return PendingList().Count(); }

PendingDeclaration* PendingDeclarationAt(int32_t i) {
  return static_cast<PendingDeclaration*>(PendingList().GetAt(i));
}

void ClearPendingDeclarations() {
  ZuPtrArray& list = PendingList();
  for (int32_t i = 0; i < list.Count(); ++i) {
    auto* record = static_cast<PendingDeclaration*>(list.GetAt(i));
    ZuFree(record->name);
    ZuFree(record);
  }
  list.RemoveAll();
}

void DiscardPendingDeclarations() {
  ZuPtrArray& list = PendingList();
  ZuPtrArray destroyed;
  for (int32_t i = 0; i < list.Count(); ++i) {
    // A symbol announced twice is destroyed once.
    BiSymbol* symbol = static_cast<PendingDeclaration*>(list.GetAt(i))->symbol;
    if (destroyed.AddUnique(symbol)) DestroyDeclarationSymbol(symbol);
  }
  ClearPendingDeclarations();
}
