#pragma once
#include "symbols/bidestroy.h"
#include "symbols/bisym.h"
#include "symbols/bisym_table.h"

// The parts of symbol destruction, one per kind or group of kinds, shared
// by the bidestroy sources. Each releases what a symbol of its kind owns;
// DestroySymbol then frees the record.

bool TypeTeardownActive();

void DestroyProgramContents(BiSymbol* program);
void DestroyModuleContents(BiSymbol* module);
// False when the type stays alive (the preload pass swapped it).
bool DestroyTypeContents(BiSymbol* type);
void DestroyConstantContents(BiSymbol* constant);
void DestroyVariableContents(BiSymbol* variable);
void DestroyProcedureContents(BiSymbol* procedure);
void DestroyNativeContents(BiSymbol* native);
void DestroyRoutineContents(BiSymbol* routine);
void DestroyCodeBlockContents(BiSymbol* codeBlock);
void DestroyPropertyContents(BiSymbol* property);

// The last step of every destruction: the symbol leaves the dependency
// lists, its object-table slot, its registry class, its declaration object
// and its name table, and its name (unless predefined or an extension) and
// record are freed.
void FreeSymbolRecord(BiSymbol* symbol);

// Frees the dimension nodes of an array symbol.
void FreeDimensions(BiSymbol* symbol);

// Clears a module variable's value and frees its storage block (an array's
// descriptor with its bounds and data); its object-table slot is emptied,
// its number kept for the next block.
void FreeModuleStorage(BiSymbol* variable);

// Frees the storage of every module variable of the module, while every
// symbol that a value refers to (its type, its element type, the class of
// its objects) is still whole.
void FreeModuleVariableStorage(BiSymbol* module);

// The declaration object forgets the symbol, and the symbol it.
void DetachDeclaration(BiSymbol* symbol);

// Destroys, one at a time, the symbols of a name table that pick accepts,
// skipping those the declaration hook still holds. Each destruction takes
// its symbol out of the table (and may take others), so every chain is
// searched again from its head after one.
template <typename Pick>
void DestroyPickedSymbols(BiSymbol* (&table)[kNameBuckets], Pick pick) {
  for (BiSymbol*& head : table) {
    for (;;) {
      BiSymbol* found = head;
      while (found && (!pick(found) || (found->flags & kFlagDeclaredToHost))) found = found->next;
      if (!found) break;
      DestroySymbol(found);
    }
  }
}
