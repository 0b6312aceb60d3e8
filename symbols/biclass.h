#pragma once

#include "symbols/bibaseclass.h"
#include "symbols/bisym.h"

// Classes: what kind of class a class is, its base classes and its default
// member. A class is a kind-3 symbol of type code 17; its `typeSymbol` is
// its single-inheritance base (the Object type symbol ends the chain), and
// its base-class list names the classes whose parts its instance holds by
// reference. Every walk through base-class lists visits a class once, so a
// list that names its own class again ends the walk instead of looping.

// Class flags on the `typeSymbol` chain, the class itself included.
bool IsFormClass(const BiSymbol* classSymbol);  // a form or MDI form
bool IsMdiFormClass(const BiSymbol* classSymbol);
bool IsComponentClass(const BiSymbol* classSymbol);

// The form-like class on the chain, else the first found through the
// base-class lists, depth first; NULL when there is none.
BiSymbol* FindFormBase(BiSymbol* classSymbol);

// Whether an object of the class may be held where the base is expected:
// either is a Variant, the class is NULL or the base itself, a class of its
// base-class list is compatible (at any depth), or the base is on its
// `typeSymbol` chain. A base that is declared only stands for its own
// `typeSymbol`.
bool IsClassCompatible(BiSymbol* classSymbol, BiSymbol* base);

// Whether a class of the base-class list, at any depth, has that name.
bool InheritsFromName(const char* name, BiSymbol* classSymbol);

// The entry of the base-class list, at any depth, through which the target
// is reached: an external entry when it is the target or the class
// registry finds it assignable to the target; the lists of the other
// entries are searched in turn. NULL when there is none.
BaseClassEntry* FindBaseClass(BiSymbol* classSymbol, BiSymbol* target);

// The entry of that base; with add, appended when absent, and then also
// handed out through created (which gets NULL otherwise). NULL when it is
// absent and not added, or memory runs out (error 7).
BaseClassEntry* AddBaseClass(BiSymbol* classSymbol, BiSymbol* base, bool add,
                             BaseClassEntry** created);

// Gives a newly added base part its reference slot at the end of the
// instance data and grows the instance by the slot.
void ReserveBaseClassSlot(BiSymbol* classSymbol, BaseClassEntry* entry);

// The first property marked as the default member; with searchBases, that
// of the base-class list when the class has none of its own.
BiSymbol* FindDefaultMember(BiSymbol* classSymbol, bool searchBases);

// The class a value of the symbol's type is: its `typeSymbol`, followed
// through generated alias types.
BiSymbol* ClassOfValue(const BiSymbol* symbol);

// Whether a value of the symbol's type is a form: its type chain has a
// form class, or its class has a form-like base.
bool IsFormLikeValue(const BiSymbol* symbol);

// Whether the symbol is the built-in Object type itself.
bool IsObjectType(const BiSymbol* symbol);
bool HasObjectType(const BiSymbol* symbol);
bool IsClassSymbol(const BiSymbol* symbol);
// A class defined in BASIC (not a registry class).
bool IsBasicClass(const BiSymbol* classSymbol);
