#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// Classes by name: the class or type symbol a type name denotes, declared
// on first use and imported from the class registry with its bases.

// The type of that name and owner in the types table, as seen from the
// current module ("control", any case, stands for "Component"); with no
// owner, the registry adapter that publishes a class of that name is tried
// as owner. With requireSameModule, a type of another module does not
// answer. With create, a class is made when none answers (under Option
// Type Checking Static only when the registry knows the name): a class of
// the current program whose base is Object, classified by its name, which
// goes to created. A class met while the parser declares is handed to the
// declaration hook once.
BiSymbol* FindClass(const char* name, ZuRefObject* owner, bool create, bool requireSameModule,
                    BiSymbol** created);
inline BiSymbol* LookupClass(const char* name, ZuRefObject* owner, bool create,
                             BiSymbol** created) {
  return FindClass(name, owner, create, false, created);
}
inline BiSymbol* LookupClassEx(const char* name, ZuRefObject* owner, bool create,
                               bool requireSameModule, BiSymbol** created) {
  return FindClass(name, owner, create, requireSameModule, created);
}

// A class by name. One made now is, without import, marked declared only;
// with import it is imported from the class registry (external, with its
// registry bases added as base parts), or, when the registry has no such
// class, external when the registry has a type of that name and declared
// only otherwise.
BiSymbol* GetClassByName(const char* name, bool create, bool import);

// Sets the class flags that a class's name gives it: "form" 2, "mdiform" 4,
// "component" 8, or 8 when the registry derives it from "Component";
// "genericfunctionpointer" becomes the external address type.
void ClassifyClassByName(BiSymbol* classSymbol);

// Records the namespace of a registry owner: the namespace name named like
// the owner, in the owner's container, with the owner as class library.
void RecordOwnerNamespace(ZuRefObject* owner);

// Takes the type out of its chain in the types table and clears its `next`.
void UnlinkTypeName(BiSymbol* symbol);

// Binds a class known by name only, or a variable, to the class registry
// (never under Option Type Checking Static): a class is imported; a variable
// named like a registry object constant holds a reference to that object.
// True when the registry answered. Another kind is internal error -1.
bool ResolveDeclaredSymbol(BiSymbol* symbol);

// Binds a class that is declared but not defined (and is not a generated
// alias) to the class registry, making it external. False when that
// binding failed; true otherwise.
bool BindDeclaredClass(BiSymbol* symbol);

// The String type of that fixed length, "$Tmp_FixString_<length>", made on
// first use and shared by equal lengths: size the length, alignment 1.
BiSymbol* FixedStringType(uint32_t length);
