#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/zualloc.h"

class ZuExtensible;

// The root of the object runtime's class tree. Objects live in ZuMalloc
// blocks: the class operators allocate and free them, and a delete through
// any base frees the whole object. A failed allocation makes the
// new-expression yield NULL without running the constructor.
class ZuInterface {
public:
  ZuInterface() = default;
  ZuInterface(const ZuInterface&) = delete;
  ZuInterface& operator=(const ZuInterface&) = delete;
  virtual ~ZuInterface() = default;

  // The object whose behaviour this is.
  virtual ZuExtensible* Principal() = 0;

  static void* operator new(std::size_t size) noexcept {
    return size > UINT32_MAX ? nullptr : ZuMalloc(static_cast<uint32_t>(size));
  }
  static void operator delete(void* memory) { ZuFree(memory); }
};
