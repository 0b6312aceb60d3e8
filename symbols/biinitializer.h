#pragma once
#include "symbols/bisym.h"

// Whether a variable has a compiled initializer (kind word 2): a defined
// variable whose initial-value expression has been compiled.
inline bool HasCompiledInitializer(const BiSymbol* variable) {
  return (variable->flags & kFlagDefined) && !(variable->flags & kFlagInitializerPending) &&
         variable->kindWords.variable.initializer;
}
