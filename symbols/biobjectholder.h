#pragma once
#include <cstdint>

#include "symbols/bisym.h"

struct ObjectRef;

// Which variable holds an object: the event glue finds the handler of an
// object's event through the variable (or class member) that holds it.

// The class (the variable's `typeSymbol`) of the first variable with a
// type whose value holds the object handle: an Object variable whose
// reference has that handle, or an array of objects with such an element.
// The locals of the procedure being compiled are read at their offsets in
// the frame data (skipped without it), then the module variables in their
// storage. NULL when none holds it.
BiSymbol* FindObjectVariable(uintptr_t handle, const void* frameData);

enum ObjectHolderMode : int32_t {
  kHolderAutoFormOnly = 0,  // a variable holding the object itself counts only with flag bit 18
  kHolderAny = 1,
};

// The symbol that holds the object reference: the locals of the running
// thread, then the module variables, are searched through Objects,
// Variants, user Types, arrays and the member variables (and base parts) of
// the objects they hold. A reference held inside another object gives the
// innermost member that holds it; *object then becomes the containing
// form's reference when a form holds an object that is not itself a form.
// The class of *object goes to classDeclaration and its owner word to
// ownerWord. When no variable holds it, the object whose instance data
// holds it becomes *object, and the result is the class of the original
// object; NULL when there is none either.
BiSymbol* FindObjectHolder(ObjectRef** object, uint32_t* ownerWord, BiSymbol** classDeclaration,
                           int32_t mode);
