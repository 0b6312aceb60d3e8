#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// The three name tables in which symbols are found by name, and the lookups
// that decide which symbol of a name is visible from the current scope.
// Names hash and compare with ASCII letters folded to lower case, on
// unsigned bytes, so every machine and locale places and finds them alike.

inline constexpr int32_t kNameBuckets = 523;

struct NameTables {
  BiSymbol* namespaces[kNameBuckets];  // kind 13; new entries at the chain head
  BiSymbol* types[kNameBuckets];       // kind 3; new entries at the chain head
  // Every other name; each chain sorted by scope level, deepest first, the
  // newest first among equal levels.
  BiSymbol* others[kNameBuckets];
  // Counts the changes to which symbols the tables hold (a symbol made,
  // freed, linked or unlinked), so that a list gathered from them can tell
  // that it is out of date.
  uint64_t changes;
};

NameTables& SymbolNameTables();
inline void NoteNameTablesChanged() { ++SymbolNameTables().changes; }

// The folding of names: ASCII letters to lower case, other bytes unchanged.
inline unsigned char FoldNameByte(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// h = h * 32 + the folded form of each byte, in unsigned 32 bits.
uint32_t NameHash(const char* name);
int32_t NameBucket(const char* name);
// Equal under the same folding as the hash; NULL equals only NULL.
bool NamesEqual(const char* a, const char* b);

// Empties the table of other names (the symbols are not freed).
void ClearOtherNames();

// The visible symbol of that name and owner in the table of other names, as
// seen from the module (NULL: the current scope's program). Names of the
// module itself win over public names of other modules; extension names
// are hidden under Option Compatibility Strict. The bucket goes to the out
// pointer when it is not NULL.
BiSymbol* FindVisibleName(BiSymbol* module, const char* name, ZuRefObject* owner,
                          int32_t* bucket);
BiSymbol* FindNameInModule(BiSymbol* module, const char* name);

// Looks the name up from the current scope; with declare, reuses a symbol
// of the current scope or declares a new one there (returned through
// created, which gets NULL when an existing symbol answers). Module-level
// names are handed to the declaration hook once.
BiSymbol* FindOrDeclareName(const char* name, ZuRefObject* owner, int32_t suffixType,
                            bool declare, bool restrictToModule, BiSymbol** created);
BiSymbol* LookupName(const char* name, ZuRefObject* owner, int32_t suffixType, bool declare,
                     BiSymbol** created);
BiSymbol* LookupNameInModule(const char* name, int32_t suffixType, bool declare,
                             bool restrictToModule, BiSymbol** created);

// A type of the types table with that name and owner, predefined or of the
// current program, at program level or of the module. bucket -1: computed.
BiSymbol* FindTypeName(const char* name, ZuRefObject* owner, BiSymbol* module, int32_t bucket);
// The namespace name of that name and owner, created on request.
BiSymbol* FindNamespaceName(const char* name, ZuRefObject* owner, bool create);
// The class registry's callback for each namespace it offers.
BiSymbol* DefineNamespaceName(const char* name, ZuRefObject* classLibrary, ZuRefObject* owner);
// A program-level variable of the current program.
BiSymbol* FindProgramVariable(const char* name);

// Takes the symbol out of its chain of the table of other names (nothing
// when it is not there) and clears its `next`.
void UnlinkName(BiSymbol* symbol);
// Links a symbol of any kind into its chain of the table of other names, in
// front of the first entry whose level is not deeper than its own.
void LinkNameInLevelOrder(BiSymbol* symbol);
// Links a symbol back: a type at the head of its chain in the types table,
// any other symbol in level order in the table of other names.
void RelinkName(BiSymbol* symbol);
// Takes every symbol whose parent is the scope out of the table of other
// names (nothing for NULL).
void UnlinkScopeSymbols(BiSymbol* scope);
