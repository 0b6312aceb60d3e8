/*
 * Maps integer keys to untyped pointers over shared bucket chains. Each keyed operation first
 * derives the bucket from the key, then compares whole keys within that chain. Set and Lookup
 * build on the same search, and iteration works either by key or with a caller-held cursor.
 */
#include "foundation/zumap.h"

uint32_t ZuIntMap::BucketOf(intptr_t key) const {
  const uint32_t low = static_cast<uint32_t>(key);
  // Negating as unsigned is defined even for 0x80000000. With 64 buckets, keys 5 and -5 both land
  // in bucket 5 and are told apart by the full comparison.
  const uint32_t magnitude = static_cast<int32_t>(low) < 0 ? 0u - low : low;
  return magnitude % static_cast<uint32_t>(BucketCount());
}

ZuIntMapEntry* ZuIntMap::Find(intptr_t key) const {
  return chains_.Find(BucketOf(key), [key](const ZuIntMapEntry& e) { return e.key == key; });
}

void** ZuIntMap::Slot(intptr_t key) {
  if (ZuIntMapEntry* e = Find(key)) return &e->value;
  ZuIntMapEntry* e = chains_.Add(BucketOf(key), key, nullptr);
  return e ? &e->value : nullptr;
}

void** ZuIntMap::Set(intptr_t key, void* value) {
  void** slot = Slot(key);
  if (slot) *slot = value;
  return slot;
}

int ZuIntMap::Lookup(intptr_t key, void** value) const {
  const ZuIntMapEntry* e = Find(key);
  *value = e ? e->value : nullptr;
  return e ? 1 : 0;
}

int ZuIntMap::Contains(intptr_t key) const { return Find(key) ? 1 : 0; }

void* ZuIntMap::Remove(intptr_t key) {
  return chains_.Remove(BucketOf(key), [key](const ZuIntMapEntry& e) { return e.key == key; });
}

// A stored key 0 looks the same as an empty map here.
intptr_t ZuIntMap::FirstKey() const {
  const ZuIntMapEntry* e = chains_.FirstFrom(0);
  return e ? e->key : 0;
}

intptr_t ZuIntMap::NextKey(intptr_t key) const {
  const ZuIntMapEntry* e = Find(key);
  if (!e) return 0;
  const ZuIntMapEntry* next = chains_.After(e, BucketOf(key));
  return next ? next->key : 0;
}

void* ZuIntMap::Next(int32_t* position, ZuIntMapEntry** cursor, intptr_t* key) const {
  if (*position < 0 || *position >= BucketCount()) return nullptr;
  if (!*cursor) {
    *cursor = chains_.FirstFrom(*position);
    if (!*cursor) {
      *position = BucketCount();
      return nullptr;
    }
    *position = static_cast<int32_t>(BucketOf((*cursor)->key));
  }
  const ZuIntMapEntry* e = *cursor;
  *key = e->key;
  *cursor = e->next;
  if (!*cursor) ++*position;
  return e->value;
}
