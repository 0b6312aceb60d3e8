#pragma once
#include <cstdint>

#include "foundation/zualloc.h"
#include "foundation/zuptrarray.h"

class Component;

// A list of components, not owned (the application keeps its top-level
// components in one). Count and Item take a NULL list as empty.
class ComponentList {
public:
  static ComponentList* Create();
  static int16_t Count(const ComponentList* list);
  // NULL for an index below 0 or not below the count.
  static Component* Item(const ComponentList* list, int16_t index);

  // -1 when memory runs out, else 0.
  int32_t Add(Component* component);
  // 0, or -1 when the component is not in the list.
  int32_t Remove(Component* component);

  static void* operator new(std::size_t size) noexcept {
    return ZuMalloc(static_cast<uint32_t>(size));
  }
  static void operator delete(void* memory) { ZuFree(memory); }

private:
  ZuPtrArray components_;
};
