#pragma once
#include <cstdint>
#include <new>

#include "foundation/zualloc.h"
#include "foundation/zuatom.h"
#include "foundation/zuptrarray.h"
#include "foundation/zustring.h"

// Chained hash maps with untyped pointer values. Each bucket is a singly
// linked list with the newest entry first; iteration runs in bucket order
// (bucket 0 first, each bucket newest to oldest), and callers that list keys
// see them in that order. The maps own their entries, never the values, and
// take no lock.

inline constexpr int32_t ZuDefaultBucketCount = 64;

// The buckets of ZuStringMap and ZuIntMap: a ZuPtrArray of chain heads that
// copies of a map share. Only the last holder frees the entries.
template <class Entry>
class ZuBucketChains {
public:
  explicit ZuBucketChains(int32_t buckets)
      : count_(buckets > 0 ? buckets : ZuDefaultBucketCount), heads_(count_) {}
  ZuBucketChains(const ZuBucketChains& other) = default;
  ZuBucketChains& operator=(const ZuBucketChains& other) {
    if (&other != this) {
      FreeEntriesUnlessShared();
      heads_.Assign(other.heads_);
      count_ = other.count_;
    }
    return *this;
  }
  ~ZuBucketChains() { FreeEntriesUnlessShared(); }

  int32_t BucketCount() const { return count_; }
  Entry* Head(uint32_t bucket) const { return static_cast<Entry*>(heads_.GetAt(bucket)); }

  // The first entry of the bucket for which match(entry) holds.
  template <class Match>
  Entry* Find(uint32_t bucket, Match match) const {
    for (Entry* e = Head(bucket); e; e = e->next)
      if (match(*e)) return e;
    return nullptr;
  }

  // A new entry at the head of the bucket; NULL when memory runs out.
  template <class... Args>
  Entry* Add(uint32_t bucket, Args&&... args) {
    if (static_cast<int32_t>(bucket) >= heads_.Count()) return nullptr;
    void* memory = ZuMalloc(sizeof(Entry));
    if (!memory) return nullptr;
    Entry* e = new (memory) Entry{static_cast<Args&&>(args)..., Head(bucket)};
    heads_.SetAt(bucket, e);
    return e;
  }

  // Unlinks the first entry of the bucket for which match(entry) holds and
  // returns its value; NULL when none matches.
  template <class Match>
  void* Remove(uint32_t bucket, Match match) {
    Entry* previous = nullptr;
    for (Entry* e = Head(bucket); e; previous = e, e = e->next) {
      if (!match(*e)) continue;
      if (previous)
        previous->next = e->next;
      else
        heads_.SetAt(bucket, e->next);
      void* value = e->value;
      Delete(e);
      return value;
    }
    return nullptr;
  }

  // The head of the first non-empty bucket from the given one on.
  Entry* FirstFrom(uint32_t bucket) const {
    for (; static_cast<int32_t>(bucket) < heads_.Count(); ++bucket)
      if (Entry* e = Head(bucket)) return e;
    return nullptr;
  }
  // The entry after e in iteration order; e lies in the given bucket.
  Entry* After(const Entry* e, uint32_t bucket) const {
    return e->next ? e->next : FirstFrom(bucket + 1);
  }

private:
  static void Delete(Entry* e) {
    e->~Entry();
    ZuFree(e);
  }

  void FreeEntriesUnlessShared() {
    if (heads_.References() > 1) return;
    for (int32_t bucket = 0; bucket < heads_.Count(); ++bucket) {
      for (Entry* e = Head(bucket); e;) {
        Entry* next = e->next;
        Delete(e);
        e = next;
      }
      heads_.SetAt(bucket, nullptr);
    }
  }

  int32_t count_;
  ZuPtrArray heads_;
};

struct ZuStringMapEntry {
  ZuString key;
  void* value;
  ZuStringMapEntry* next;
};

// A map keyed by text (a copy of the key is kept). A NULL key and "" are the
// same key. Copies share the buckets and their entries.
class ZuStringMap {
public:
  explicit ZuStringMap(int32_t buckets = ZuDefaultBucketCount) : chains_(buckets) {}
  ZuStringMap(const ZuStringMap& other) = default;
  ZuStringMap& operator=(const ZuStringMap& other) = default;
  // Frees the entries when no copy shares them.
  virtual ~ZuStringMap() = default;

  // Shares the other's buckets and takes its bucket count; the entries held
  // so far are freed when no copy shares them.
  void Assign(const ZuStringMap& other) { chains_ = other.chains_; }

  // Stores the value under the key, replacing the value of an existing
  // entry; returns the value slot, NULL when memory runs out.
  void** Set(const char* key, void* value);
  void** SetByString(const ZuString& key, void* value);
  // The key's value slot; an absent key is added with the value NULL.
  void** Slot(const char* key);
  void** SlotByString(const ZuString& key);
  // 1 and *value when present; 0, *value untouched, when absent.
  int Lookup(const char* key, void** value) const;
  int LookupByString(const ZuString& key, void** value) const;
  int Contains(const char* key) const;
  // Removes the key's entry and returns its value; NULL when absent.
  void* Remove(const char* key);

  // Key texts in iteration order: NULL after the last key, and NextKey of an
  // absent key is NULL.
  const char* FirstKey() const;
  const char* NextKey(const char* key) const;
  // The key of the first entry, in iteration order, holding the value; NULL
  // when none does.
  const char* FindKeyOfValue(const void* value) const;

  int32_t BucketCount() const { return chains_.BucketCount(); }

private:
  uint32_t BucketOf(const char* key) const;
  ZuStringMapEntry* Find(const char* key) const;

  ZuBucketChains<ZuStringMapEntry> chains_;
};

struct ZuIntMapEntry {
  intptr_t key;
  void* value;
  ZuIntMapEntry* next;
};

// A map keyed by pointer-wide integers, so keys made from addresses never
// collide. The bucket of a key is the magnitude of its low 32 bits, as an
// unsigned value (the most negative one is 2^31), modulo the bucket count.
// Copies share the buckets and their entries.
class ZuIntMap {
public:
  explicit ZuIntMap(int32_t buckets = ZuDefaultBucketCount) : chains_(buckets) {}
  ZuIntMap(const ZuIntMap& other) = default;
  ZuIntMap& operator=(const ZuIntMap& other) = default;
  // Frees the entries when no copy shares them.
  virtual ~ZuIntMap() = default;

  // Stores the value under the key; returns the value slot, NULL when
  // memory runs out.
  void** Set(intptr_t key, void* value);
  // The key's value slot; an absent key is added with the value NULL.
  void** Slot(intptr_t key);
  // 1 and *value when present; 0 and NULL when absent.
  int Lookup(intptr_t key, void** value) const;
  int Contains(intptr_t key) const;
  // Removes the key's entry and returns its value; NULL when absent.
  void* Remove(intptr_t key);

  // Keys in iteration order; 0 at the end, and NextKey of an absent key is 0.
  intptr_t FirstKey() const;
  intptr_t NextKey(intptr_t key) const;
  // One step of an iteration that starts with *position 0 and *cursor NULL:
  // the next entry's value, its key in *key; NULL at the end (an entry
  // whose value is NULL cannot be told from the end).
  void* Next(int32_t* position, ZuIntMapEntry** cursor, intptr_t* key) const;

  int32_t BucketCount() const { return chains_.BucketCount(); }

private:
  uint32_t BucketOf(intptr_t key) const;
  ZuIntMapEntry* Find(intptr_t key) const;

  ZuBucketChains<ZuIntMapEntry> chains_;
};

struct ZuAtomMapEntry {
  ZuAtom* atom;
  void* value;
  ZuAtomMapEntry* next;
};

// Called for each visited entry with the user data, the address of the
// entry's atom and its value. The routine may remove the entry it is given.
using ZuAtomMapVisit = void (*)(void* user, ZuAtom* const* atom, void* value);

// A multimap keyed by atoms: one atom may carry several entries, and the
// first entry of an atom is the most recently added one. All forms of a name
// that differ only in case share a bucket (that of their canonical atom), so
// the map can also be searched ignoring case. Not copyable.
class ZuAtomMap {
public:
  // Bucket count 0 means 64.
  explicit ZuAtomMap(uint16_t buckets = ZuDefaultBucketCount);
  ZuAtomMap(const ZuAtomMap&) = delete;
  ZuAtomMap& operator=(const ZuAtomMap&) = delete;
  virtual ~ZuAtomMap();

  // A new map on the heap (delete frees it); NULL when memory runs out.
  static ZuAtomMap* Create(uint16_t buckets);
  static void* operator new(std::size_t size) noexcept { return ZuMalloc(static_cast<uint32_t>(size)); }
  static void operator delete(void* memory) { ZuFree(memory); }

  // 1 when the bucket array exists.
  int IsValid() const { return heads_ != nullptr; }

  // Adds (atom, value) at the head of the bucket unless the atom's first
  // entry already holds the value. 1 when the pair is in the map afterwards;
  // 0 for a NULL atom or when memory runs out.
  int Insert(ZuAtom* atom, void* value);
  // 1 and the value (when value is not NULL) of the atom's first entry; 0
  // when there is none.
  int Find(const ZuAtom* atom, void** value) const;
  // The same for the first entry whose atom has the same canonical atom.
  int FindNoCase(const ZuAtom* atom, void** value) const;

  // Visits every entry in iteration order.
  void ForEach(ZuAtomMapVisit routine, void* user) const;
  // Visits, newest first, the entries of the atom's bucket whose atom is the
  // given one (mode 0) or has its canonical atom (mode 1).
  void ForEachMatch(const ZuAtom* atom, int mode, ZuAtomMapVisit routine, void* user) const;

  // Removes the first entry matching exactly (mode 0) or by canonical atom
  // (mode 1); nothing when none matches.
  void Remove(const ZuAtom* atom, int mode);
  // Removes the first entry holding exactly this atom and value.
  void RemovePair(const ZuAtom* atom, const void* value);

private:
  uint32_t BucketOf(const ZuAtom* atom) const;
  // The first entry of the atom's bucket that matches in the mode.
  ZuAtomMapEntry* First(const ZuAtom* atom, int mode) const;
  // Unlinks and frees the first entry of the atom's bucket for which
  // match(entry) holds.
  template <class Match>
  void Unlink(const ZuAtom* atom, Match match);

  ZuAtomMapEntry** heads_ = nullptr;
  uint16_t count_;
};
