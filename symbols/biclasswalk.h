#pragma once
#include <vector>

#include "symbols/bisym.h"

// The classes one walk through `typeSymbol` chains and base-class lists has
// entered. A class is entered once, so a chain or list that leads back to a
// class already entered ends there instead of looping.
class ClassWalk {
public:
  // False when the class was entered before (or is NULL).
  bool Enter(const BiSymbol* classSymbol) {
    if (classSymbol == nullptr) return false;
    for (const BiSymbol* entered : entered_)
      if (entered == classSymbol) return false;
    entered_.push_back(classSymbol);
    return true;
  }

private:
  std::vector<const BiSymbol*> entered_;
};
