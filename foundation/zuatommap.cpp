/*
 * Maps atoms to values through chains hung from an array of buckets. The canonical atom picks the
 * chain, so spellings that differ only in case share one, and a single walk serves both exact and
 * case-blind lookups. New entries go to the head, so searches meet the newest first, and one name
 * may hold several values.
 */
#include "foundation/zumap.h"

namespace {

// Mode 0 wants the very same atom; any other mode ignores case.
bool Matches(const ZuAtomMapEntry& e, const ZuAtom* atom, int mode) {
  return mode == 0 ? e.atom == atom : e.atom->Canonical() == atom->Canonical();
}

}  // namespace

ZuAtomMap::ZuAtomMap(uint16_t buckets) : count_(buckets ? buckets : ZuDefaultBucketCount) {
  heads_ = static_cast<ZuAtomMapEntry**>(ZuCalloc(count_, sizeof(ZuAtomMapEntry*)));
}

ZuAtomMap::~ZuAtomMap() {
  if (!heads_) return;
  for (uint32_t bucket = 0; bucket < count_; ++bucket) {
    for (ZuAtomMapEntry* e = heads_[bucket]; e;) {
      ZuAtomMapEntry* next = e->next;
      ZuFree(e);
      e = next;
    }
  }
  ZuFree(heads_);
}

ZuAtomMap* ZuAtomMap::Create(uint16_t buckets) {
  ZuAtomMap* map = new ZuAtomMap(buckets);
  if (map && !map->IsValid()) {
    delete map;
    return nullptr;
  }
  return map;
}

uint32_t ZuAtomMap::BucketOf(const ZuAtom* atom) const {
  // With 16 buckets, an atom whose table bucket is 1000 lands in 1000 % 16 = 8.
  return static_cast<uint32_t>(atom->Canonical()->Bucket()) % count_;
}

ZuAtomMapEntry* ZuAtomMap::First(const ZuAtom* atom, int mode) const {
  if (!heads_ || !atom) return nullptr;
  for (ZuAtomMapEntry* e = heads_[BucketOf(atom)]; e; e = e->next)
    if (Matches(*e, atom, mode)) return e;
  return nullptr;
}

int ZuAtomMap::Insert(ZuAtom* atom, void* value) {
  if (!heads_ || !atom) return 0;
  const ZuAtomMapEntry* first = First(atom, 0);
  // Only the newest entry of the name is compared: inserting values A, B, A keeps three entries,
  // while A, A keeps one.
  if (first && first->value == value) return 1;
  auto* e = static_cast<ZuAtomMapEntry*>(ZuMalloc(sizeof(ZuAtomMapEntry)));
  if (!e) return 0;
  ZuAtomMapEntry*& head = heads_[BucketOf(atom)];
  *e = ZuAtomMapEntry{atom, value, head};
  head = e;
  return 1;
}

int ZuAtomMap::Find(const ZuAtom* atom, void** value) const {
  const ZuAtomMapEntry* e = First(atom, 0);
  if (e && value) *value = e->value;
  return e ? 1 : 0;
}

int ZuAtomMap::FindNoCase(const ZuAtom* atom, void** value) const {
  const ZuAtomMapEntry* e = First(atom, 1);
  if (e && value) *value = e->value;
  return e ? 1 : 0;
}

void ZuAtomMap::ForEach(ZuAtomMapVisit routine, void* user) const {
  if (!heads_) return;
  for (uint32_t bucket = 0; bucket < count_; ++bucket) {
    for (ZuAtomMapEntry* e = heads_[bucket]; e;) {
      // Only e itself may go during the call: removing the entry after it would leave next
      // pointing at freed memory.
      ZuAtomMapEntry* next = e->next;  // the routine may remove e
      routine(user, &e->atom, e->value);
      e = next;
    }
  }
}

void ZuAtomMap::ForEachMatch(const ZuAtom* atom, int mode, ZuAtomMapVisit routine,
                             void* user) const {
  if (!heads_ || !atom) return;
  for (ZuAtomMapEntry* e = heads_[BucketOf(atom)]; e;) {
    ZuAtomMapEntry* next = e->next;  // the routine may remove e
    if (Matches(*e, atom, mode)) routine(user, &e->atom, e->value);
    e = next;
  }
}

template <class Match>
void ZuAtomMap::Unlink(const ZuAtom* atom, Match match) {
  if (!heads_ || !atom) return;
  // Walking the links rather than the entries lets the head and a middle entry be unlinked alike.
  // Only the newest match goes, so an older value of the same name becomes visible again.
  for (ZuAtomMapEntry** link = &heads_[BucketOf(atom)]; *link; link = &(*link)->next) {
    if (!match(**link)) continue;
    ZuAtomMapEntry* e = *link;
    *link = e->next;
    ZuFree(e);
    return;
  }
}

void ZuAtomMap::Remove(const ZuAtom* atom, int mode) {
  Unlink(atom, [atom, mode](const ZuAtomMapEntry& e) { return Matches(e, atom, mode); });
}

void ZuAtomMap::RemovePair(const ZuAtom* atom, const void* value) {
  Unlink(atom, [atom, value](const ZuAtomMapEntry& e) { return e.atom == atom && e.value == value; });
}
