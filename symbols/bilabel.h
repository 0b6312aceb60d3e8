#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// Labels of a module and the source lines of compiled code.

// The label of that name (case ignored, removed labels skipped) in the
// current module's label table, found through an index by name. With
// create, a missing one is made: a zeroed record that adopts the name
// text, owned by the current scope, at the end of the table while it has
// room, else in the first free slot, else at the end of the table grown to
// twice its size (16 slots at first; a failed growth is compile error 7,
// and the name is freed). A created label also goes to created (which gets
// NULL otherwise). NULL when there is no such label or no current module.
LabelRecord* FindOrAddLabel(char* name, bool create, LabelRecord** created);

// Forgets the index by name; every compile starts with a fresh one, so that
// tables read from images or freed in between are indexed anew.
void ResetLabelIndex();

// The source line of the statement whose code holds the code index, for a
// procedure or code block: -1 when its line table is empty or the index
// lies before the first statement or beyond the code; 0 for any other kind.
int32_t FindLineEntry(const BiSymbol* procedure, int32_t codeIndex);
