#pragma once
#include <cstdint>
#include <vector>

#include "symbols/biobjectref.h"

// The process-wide table of object references, for the code that walks it.

// The table starts with 101 buckets hashed by ObjectRefBucket. When it
// holds more than twice as many records as buckets it grows (1024 buckets,
// then doubling) and hashes the whole handle multiplicatively, so that
// finding and releasing a record stays a short chain walk however many
// objects live. Growing keeps the order of each chain's records, so the
// newer of two records of one handle is still found first.
inline constexpr uint32_t kObjectRefBuckets = 101;

struct ObjectRefTable {
  std::vector<ObjectRef*> buckets;
  uint32_t shift;     // of the multiplicative hash, once grown
  uint32_t hashed;    // records in the chains
  ObjectRef* freeList;
  int32_t allocated;  // records allocated and not freed
};

ObjectRefTable& GetObjectRefTable();

// Zeroes the record and puts it on the free list with the module in its class field.
void PutOnFreeList(ObjectRef* ref, BiSymbol* module);
