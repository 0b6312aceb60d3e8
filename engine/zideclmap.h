#pragma once
#include "foundation/zumap.h"

class ZiDecl;

// Declarations by name: the answer of the dependency queries of ZiDecl.
// The map holds the declarations, never owns them.
class ZiDeclMap : public ZuStringMap {
public:
  ~ZiDeclMap() override = default;

  // The declaration stored under the name, or NULL.
  ZiDecl* Find(const char* name) const {
    void* value = nullptr;
    return Lookup(name, &value) ? static_cast<ZiDecl*>(value) : nullptr;
  }
};
