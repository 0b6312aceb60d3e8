#pragma once
#include "symbols/bisym.h"

// Between runs: module variables back to their initial values, and the
// cached call bindings of procedures and classes dropped so that the next
// run binds its calls afresh.

// Resets the module (NULL: every module) for another run, with the module
// as current scope and context meanwhile: Declare'd routines lose their
// resolved entries; module and public variables are cleared, then an
// Object or an array of objects stays cleared, another array keeps its
// data zeroed, a Variant is Empty and any other value zeros. External
// symbols, native procedures excepted, are left alone. With unbind, the
// call caches of the program's types, procedures, native procedures and
// properties are released too.
void ResetModuleSymbols(BiSymbol* module, bool unbind);

// Drops the cached call bindings of a procedure (its code block's call-plan
// cache too), of a native procedure without an entry of its own (and its
// registry function), of a property's accessors, or of every member of a
// class.
void ReleaseCallCaches(BiSymbol* symbol);

// Drops the cached call bindings on the symbol's callCache list alone.
void ReleaseCallCacheList(BiSymbol* symbol);
