#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// The declarations a compile or an image read announced and that wait to
// become declaration objects (ZiContainerDecl::AdoptPendingDeclarations).
// Process-wide; one compile or read fills it at a time.

struct PendingDeclaration {
  char* name;  // ZuMalloc copy
  BiSymbol* symbol;
  int32_t endOffset;
  int32_t line;
  int32_t column;
};

// The declaration hook of a compile or read: appends a record with a copy
// of the name.
void RecordPendingDeclaration(const char* name, BiSymbol* symbol);
// The declaration-end hook: fills the last record when it is the symbol's.
void RecordPendingDeclarationEnd(BiSymbol* symbol, int32_t endOffset, int32_t line,
                                 int32_t column);

int32_t PendingDeclarationCount();
PendingDeclaration* PendingDeclarationAt(int32_t i);
// Frees the records and empties the list (the symbols stay).
void ClearPendingDeclarations();
// After a failed compile: destroys the symbol of every record, then clears
// the list.
void DiscardPendingDeclarations();
