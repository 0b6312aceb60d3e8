#pragma once
#include <cstdint>

#include "symbols/biobjectref.h"

// The process-wide table of object references, for the code that walks it.

inline constexpr uint32_t kObjectRefBuckets = 101;

struct ObjectRefTable {
  ObjectRef* buckets[kObjectRefBuckets];
  ObjectRef* freeList;
  int32_t allocated;  // records allocated and not freed
};

ObjectRefTable& GetObjectRefTable();

// Zeroes the record and puts it on the free list with the module in its class field.
void PutOnFreeList(ObjectRef* ref, BiSymbol* module);
