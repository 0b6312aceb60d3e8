#pragma once
#include "symbols/bisym.h"

// Destroying symbols with everything they own: name, storage and value,
// code block, member, parameter and local lists, labels, dimension nodes
// and dependency links, and what the interpreter, the object broker and the
// declaration objects hold for them (released through the engine
// services). Predefined symbols are not for destroying: they live until
// the process ends.

// Destroys the symbol (NULL, and a symbol the declaration hook still holds,
// are left alone). A symbol bound as a local in the table of other names is
// only taken out of the table and its declaration object; the list that
// owns it frees it later. A module must be off the module list already
// (RemoveModuleSymbol does both); it takes its variables, then its other
// symbols and types, with it, and counts itself out of its program: the
// last module removes its program (RemoveProgramSymbol). A program must be
// off the program list; it takes the names it imported
// for all its modules, and its types while a TypeTeardown lives. In the
// preload pass a type that symbols outside itself still use stays, emptied
// into a fresh class of the same name, while a temporary "$Tmp" symbol
// that received its old contents is destroyed in its place. A symbol of
// kind 0, 12 or 13, or a code block of an unknown directive kind, is an
// internal error.
void DestroySymbol(BiSymbol* symbol);

// Destroys each symbol of a `sibling` chain; one still bound as a local is
// first taken out of the table of other names.
void DestroySymbolChain(BiSymbol* first);

// Destroys every symbol of the table of other names that the module
// declared (only its variables, when asked); without onlyVariables also
// the module's types, except external types, which only lose the module as
// their parent.
void DestroySymbolsOfKind(BiSymbol* module, bool onlyVariables);

// Frees a code block with what it owns: its words, its line records, its
// table of locals to clear and the interpreter's table of handlers.
void FreeCodeBlock(CodeBlock* code);

// Frees a constant's value, or a variable's stored value, of the TypeCode:
// a Variant or a String owns what it holds (a _CString value is kept in a
// String cell); other values are plain.
void FreeStoredValue(int32_t typeCode, unsigned char* value);

// Whether the symbol is a name the program imported from the class registry
// for all its modules (a registry constant or a registry function): the
// program keeps it past its modules and destroys it with itself.
bool IsProgramImport(const BiSymbol* symbol, const BiSymbol* program);

// Takes the symbol off the `usedBy` list of every symbol it uses and off
// the `uses` list of every symbol that uses it, and frees its own lists.
void RemoveDependencyLinks(BiSymbol* symbol);

// Frees the class's base-class list and destroys its member variables,
// properties, methods, events, constructor and destructor; the class's
// registry binding is dropped.
void DestroyClassMembers(BiSymbol* classSymbol);

// While one is alive, destroying a program also destroys its types, and
// types go without the preload-pass protection: nothing of the program is
// left to use them.
class TypeTeardown {
public:
  TypeTeardown();
  ~TypeTeardown();
  TypeTeardown(const TypeTeardown&) = delete;
  TypeTeardown& operator=(const TypeTeardown&) = delete;

private:
  bool previous_;
};
