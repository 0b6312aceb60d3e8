#pragma once
#include <cstdint>

#include "symbols/biobjectref.h"

struct BiSymbol;

// Object values in the evaluator: assigning and releasing the references
// that variables hold, creating class instances, and the instructions that
// load, store, compare and convert Object values. Errors are raised with
// RaiseError.

// Gives up one use of the reference (NULL is ignored). At the last use a
// BASIC class instance (or a record without instance) is destroyed, a
// registry instance handed to its class object's destructor and the
// record released; an instance whose class has no class object raises 361
// and keeps the record alive with one use.
void DropObjectUse(ObjectRef* ref);

// Gives up a use that a value cell held while the statement may still
// reach the instance: the last use of a BASIC class instance or of a
// registry instance the program owns (a function's object result) goes to
// the current frame's temporaries, and the instance is destroyed when the
// statement ends; other uses are given up without destroying.
void DropUseAtStatementEnd(ObjectRef* ref);

// Set: the variable takes the new reference with the use that its holder
// passes on (NULL for none); the old reference loses the variable's use as
// in DropObjectUse, after the variable holds the new one. An old instance
// at its last use that cannot be destroyed (361) stays in the variable and
// the new reference's use is dropped.
void AssignObject(ObjectRef** variable, ObjectRef* ref);

// Drops the use that one slot of the symbol's value holds, as the context
// variable requires: a BASIC class instance is destroyed at its last use
// (and a form held by a module variable when only one use is left); a
// registry object constant hands its instance back and keeps the record; a
// registry instance the reference owns goes to its class's destructor at
// its last use; an automatic form variable's empty slot is refilled with a
// fresh empty form object. The symbol may be a Variant holding the
// reference. Installed as the engine's release of object values.
void ReleaseObjectValue(BiSymbol* symbol, ObjectRef** slot, BiSymbol* context);

// Load: makes the Object variable refer to a loaded instance. A registry
// object already created raises 360; one without instance gets a new one
// from its class object (361 when it cannot). Otherwise the class (the
// reference's own when it is form-like, else the one given) must be a form
// class (else 361): an instance is created when there is none, and it is
// marked loaded.
void LoadObjectInstance(ObjectRef** variable, BiSymbol* classSymbol);
// Unload: a registry object's instance (340 without one, 362 when it was
// not created by New) goes to its class's destructor, the record is
// released and the variable cleared; a form marked loaded has its instance
// destroyed; any other BASIC object raises 362.
void UnloadObject(ObjectRef** variable);

// New of a BASIC class instance (built-in slot 174): a zeroed instance of
// size bytes (7 without memory) bound to the reference, or, when there is
// none, to a new one of one use that owns it. Returns the reference.
ObjectRef* NewClassInstance(BiSymbol* classSymbol, int32_t size, ObjectRef* reference);

// Installs the object references' engine services (the record of a handle,
// the owner search, the release of object values and records), slot 174's
// routine in the built-in table and the object instructions.
void InstallObjectReferences();
