/*
 * Maps text keys to untyped pointers: the string hash picks a bucket and a comparison finds the
 * entry in it. Setters find or add the entry, then write through the address of its value; readers
 * add nothing. A walk starts with FirstKey and passes each key to NextKey until NULL comes back.
 */
#include "foundation/zumap.h"

uint32_t ZuStringMap::BucketOf(const char* key) const {
  // The hash adds up one value per byte, so order does not count: "ab" and "ba" both sum to 117 +
  // 118 = 235 and share a bucket. A NULL key gives 0, as "" does.
  return ZuStrHash(key, static_cast<uint32_t>(BucketCount()));
}

ZuStringMapEntry* ZuStringMap::Find(const char* key) const {
  return chains_.Find(BucketOf(key), [key](const ZuStringMapEntry& e) { return e.key.EqualsCStr(key); });
}

void** ZuStringMap::Slot(const char* key) {
  if (ZuStringMapEntry* e = Find(key)) return &e->value;
  ZuStringMapEntry* e = chains_.Add(BucketOf(key), key, nullptr);
  return e ? &e->value : nullptr;
}

void** ZuStringMap::SlotByString(const ZuString& key) {
  const uint32_t bucket = key.Hash(static_cast<uint32_t>(BucketCount()));
  if (ZuStringMapEntry* e =
          chains_.Find(bucket, [&key](const ZuStringMapEntry& e) { return e.key.Equals(key); }))
    return &e->value;
  ZuStringMapEntry* e = chains_.Add(bucket, key, nullptr);
  return e ? &e->value : nullptr;
}

void** ZuStringMap::Set(const char* key, void* value) {
  void** slot = Slot(key);
  if (slot) *slot = value;
  return slot;
}

void** ZuStringMap::SetByString(const ZuString& key, void* value) {
  void** slot = SlotByString(key);
  if (slot) *slot = value;
  return slot;
}

int ZuStringMap::Lookup(const char* key, void** value) const {
  const ZuStringMapEntry* e = Find(key);
  if (!e) return 0;
  *value = e->value;
  return 1;
}

int ZuStringMap::LookupByString(const ZuString& key, void** value) const {
  return Lookup(key.Text(), value);
}

int ZuStringMap::Contains(const char* key) const { return Find(key) ? 1 : 0; }

void* ZuStringMap::Remove(const char* key) {
  return chains_.Remove(BucketOf(key), [key](const ZuStringMapEntry& e) { return e.key.EqualsCStr(key); });
}

const char* ZuStringMap::FirstKey() const {
  const ZuStringMapEntry* e = chains_.FirstFrom(0);
  return e ? e->key.Text() : nullptr;
}

const char* ZuStringMap::NextKey(const char* key) const {
  // The key is looked up anew at each step, so removing it before asking for the next one ends the
  // walk.
  const ZuStringMapEntry* e = Find(key);
  if (!e) return nullptr;
  const ZuStringMapEntry* next = chains_.After(e, BucketOf(key));
  return next ? next->key.Text() : nullptr;
}

const char* ZuStringMap::FindKeyOfValue(const void* value) const {
  // Values have no index, so the buckets are searched in order up to the first entry holding this
  // very pointer.
  for (uint32_t bucket = 0; bucket < static_cast<uint32_t>(BucketCount()); ++bucket)
    if (const ZuStringMapEntry* e =
            chains_.Find(bucket, [value](const ZuStringMapEntry& e) { return e.value == value; }))
      return e->key.Text();
  return nullptr;
}
