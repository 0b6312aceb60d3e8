#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// Engine operations run inside the scope of a given symbol: each makes the
// symbol the current scope, does its work and puts the previous scope back.
// The symbol tables remember one previous scope only, so these never nest.

class ChunkStream;

// One name reserved in a module: a list whose first node's `previous`
// points at the last node and whose `next` links end in NULL.
struct ReservedName {
  char* name;  // ZuMalloc copy
  ReservedName* previous;
  ReservedName* next;
};

// Finds or creates the program and module symbols by name and makes the
// declaration the module symbol's owner. NULL when memory runs out.
BiSymbol* EnterModuleSymbol(const char* programName, const char* moduleName, ZiDecl* module);

// Makes the symbol the current scope and leaves it so; the caller ends
// with RestoreCurrentScope.
void EnterScope(BiSymbol* symbol);

// Unlinks the module symbol from the module list and destroys it, with its
// reserved names.
void RemoveModuleSymbolInScope(BiSymbol* module);

// The symbol the name stands for, seen from the scope, or NULL.
BiSymbol* LookupNameInScope(BiSymbol* scope, const char* name);

// The module's symbol part, written into a stream that has no chunk yet.
void WriteModuleSymbolsInScope(BiSymbol* module, ChunkStream& stream);

// The base followed by the first counter from 1 that names nothing that
// would clash: for a module name no module of the program and no visible
// predefined or program-level symbol, for any other name no visible symbol
// of module or procedure level; a name reserved in the scope never serves.
// A ZuMalloc text the caller frees.
char* MakeNumberedName(BiSymbol* scope, const char* base, bool moduleName);

// False when the symbol is no module, the name is NULL or the module has
// reserved it already (case ignored); otherwise true, and with add the name
// is reserved.
bool ReserveModuleName(BiSymbol* module, const char* name, bool add);

// Whether the declaration's symbol may go: true for NULL and for a symbol
// without kFlagGlue28; with that flag, only while every object slot of its
// storage is empty.
bool IsSymbolRemovable(const BiSymbol* symbol);

// Takes a module-level symbol out of its name table and destroys it, inside
// its module's scope; a symbol outside every module is left alone. 0.
int32_t DestroyDeclarationSymbol(BiSymbol* symbol);

// The module on the symbol's parent chain, the symbol included, or NULL.
BiSymbol* EnclosingModule(BiSymbol* symbol);
