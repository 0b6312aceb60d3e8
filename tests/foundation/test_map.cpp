/*
 * Checks three hash maps, keyed by string, by integer and by atom, for lookup, replacement,
 * removal and above all iteration order. That order is fixed: buckets ascending, and within a
 * bucket the newest entry first, so tests work out the expected sequence from the insertions and
 * compare it with the walk. Copies of the string and integer maps share one set of entries. The
 * fixture compares the count of live blocks before and after each test, so an entry that is not
 * freed fails the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuatom.h"
#include "foundation/zumap.h"
#include "foundation/zustring.h"

namespace {

// Makes a recognisable value out of a number. The result points to nothing and must not be
// dereferenced; the tests only compare it.
void* P(intptr_t n) { return reinterpret_cast<void*>(n); }

// Every test leaves no block behind (atoms, which live for the process, are
// interned by the fixture's constructor, before the count is taken).
class MapTest : public testing::Test {
protected:
  void SetUp() override { liveAtStart_ = ZuLiveBlockCount(); }
  // Maps local to a test body are already destroyed when this runs, so what they owned must be
  // gone by now.
  void TearDown() override { EXPECT_EQ(ZuLiveBlockCount(), liveAtStart_) << "blocks leaked"; }

private:
  int64_t liveAtStart_ = 0;
};

// The order a map must iterate keys inserted in the given order: bucket 0
// first, each bucket from its newest entry to its oldest.
template <class Key, class BucketOf>
std::vector<Key> IterationOrder(const std::vector<Key>& inserted, BucketOf bucketOf) {
  // Pairs of bucket and insertion index. Keys a, b, c in buckets 2, 0, 2 become (2,0), (0,1),
  // (2,2) and sort to b, c, a. The inserted keys must be distinct, since setting a key again adds
  // no entry.
  std::vector<std::pair<uint32_t, size_t>> order;
  for (size_t i = 0; i < inserted.size(); ++i) order.emplace_back(bucketOf(inserted[i]), i);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second > b.second;
  });
  std::vector<Key> keys;
  for (const auto& [bucket, index] : order) keys.push_back(inserted[index]);
  return keys;
}

std::vector<std::string> StringKeys(const ZuStringMap& map) {
  std::vector<std::string> keys;
  // NextKey is given the key rather than a position, so the current key must still be in the map
  // when the walk goes on.
  for (const char* key = map.FirstKey(); key; key = map.NextKey(key)) keys.push_back(key);
  return keys;
}

TEST_F(MapTest, StringMapIteratesInBucketOrderNewestFirst) {
  // Anagrams hash alike, so these share buckets.
  const std::vector<std::string> inserted = {"ab", "Name", "ba", "Value", "meaN", "x", "eVaul"};
  // A small table makes it likely that unrelated keys meet in a bucket as well.
  ZuStringMap map(8);
  for (const std::string& key : inserted) map.Set(key.c_str(), P(1));
  EXPECT_EQ(map.BucketCount(), 8);
  EXPECT_EQ(StringKeys(map), IterationOrder(inserted, [](const std::string& key) {
              return ZuStrHash(key.c_str(), 8);
            }));
  EXPECT_EQ(map.NextKey("absent"), nullptr);
  EXPECT_EQ(ZuStringMap().FirstKey(), nullptr);
  // A bucket count of 0 selects the default of 64.
  EXPECT_EQ(ZuStringMap(0).BucketCount(), 64);
}

TEST_F(MapTest, StringMapSetsLooksUpAndRemoves) {
  ZuStringMap map;
  // Slot adds a missing key and returns the address of its value. The checks below show that this
  // address stays the same when the value is replaced.
  void** slot = map.Slot("key");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(*slot, nullptr);  // added with NULL
  EXPECT_EQ(map.Slot("key"), slot);
  EXPECT_EQ(map.Set("key", P(5)), slot);  // replaces the value in place
  EXPECT_EQ(map.SetByString(ZuString("key"), P(6)), slot);
  EXPECT_EQ(map.SlotByString(ZuString("key")), slot);

  void* value = P(99);
  // A miss leaves the caller's variable alone, unlike ZuIntMap, which stores NULL there.
  EXPECT_EQ(map.Lookup("other", &value), 0);
  EXPECT_EQ(value, P(99));  // untouched
  EXPECT_EQ(map.Lookup("key", &value), 1);
  EXPECT_EQ(value, P(6));
  EXPECT_EQ(map.LookupByString(ZuString("key"), &value), 1);
  EXPECT_EQ(map.Lookup("KEY", &value), 0);  // keys are case-sensitive

  map.Set(nullptr, P(7));  // NULL and "" are one key
  EXPECT_EQ(map.Lookup("", &value), 1);
  EXPECT_EQ(value, P(7));
  EXPECT_EQ(map.Contains(nullptr), 1);

  // Two keys now hold the same value, so the key found for it depends on the iteration order,
  // which the loop below follows to get the expected answer.
  map.Set("second", P(6));
  EXPECT_STREQ(map.FindKeyOfValue(P(7)), "");
  std::string firstHoldingSix;  // in iteration order
  for (const std::string& key : StringKeys(map)) {
    map.Lookup(key.c_str(), &value);
    if (value == P(6)) {
      firstHoldingSix = key;
      break;
    }
  }
  EXPECT_STREQ(map.FindKeyOfValue(P(6)), firstHoldingSix.c_str());
  EXPECT_EQ(map.FindKeyOfValue(P(8)), nullptr);

  // Remove hands back the stored value, so the caller can still release what it refers to; an
  // absent key gives NULL.
  EXPECT_EQ(map.Remove("key"), P(6));
  EXPECT_EQ(map.Remove("key"), nullptr);
  EXPECT_EQ(map.Contains("key"), 0);
  EXPECT_EQ(map.Contains("second"), 1);
}

TEST_F(MapTest, StringMapCopiesShareTheEntriesUntilTheLastHolderGoes) {
  ZuStringMap first(16);
  first.Set("a", P(1));
  {
    // The copy takes a share in the same entries, so a change through either map is seen in the
    // other.
    ZuStringMap copy(first);
    copy.Set("b", P(2));  // seen through both
    EXPECT_EQ(first.Contains("b"), 1);
    EXPECT_EQ(copy.BucketCount(), 16);
  }
  EXPECT_EQ(first.Contains("b"), 1);  // the copy's end freed nothing

  ZuStringMap other;
  other.Set("c", P(3));
  // Afterwards other is a further holder of first's entries and takes over their 16 buckets too.
  // The leak check at the end shows that the last holder frees them.
  other.Assign(first);  // other's own entries are freed
  EXPECT_EQ(other.Contains("c"), 0);
  EXPECT_EQ(other.Contains("a"), 1);
  EXPECT_EQ(other.BucketCount(), 16);
}

TEST_F(MapTest, IntMapIteratesInBucketOrderByMagnitude) {
  // Placed by its low half, this key falls into the same bucket as 5.
  const intptr_t wide = (static_cast<intptr_t>(1) << 32) + 5;  // low 32 bits are 5
  const std::vector<intptr_t> inserted = {5, INT_MIN, -5, 1, 69, 64, wide, -64};
  ZuIntMap map;
  for (intptr_t key : inserted) map.Set(key, P(1));

  // The bucket is the magnitude of the low 32 bits modulo 64. Bucket 0 holds -64, 64 and INT_MIN,
  // whose magnitude 2147483648 is a multiple of 64; bucket 1 holds 1. Bucket 5 holds wide, 69, -5
  // and 5, as 69 - 64 = 5. Each group runs from newest to oldest.
  const std::vector<intptr_t> expected = {-64, 64, INT_MIN, 1, wide, 69, -5, 5};
  std::vector<intptr_t> keys;
  // The loop stops by count because 0, the answer at the end, could also be a key; this also
  // bounds a walk that goes in circles.
  for (intptr_t key = map.FirstKey(); keys.size() < inserted.size(); key = map.NextKey(key))
    keys.push_back(key);
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(map.NextKey(5), 0);  // the last key
  EXPECT_EQ(map.NextKey(12345), 0);

  // Next reaches every entry once, in the same order.
  std::vector<intptr_t> stepped;
  // Position and cursor carry the walk from call to call and must start as 0 and NULL. Once the
  // walk has ended, another call with them still returns NULL.
  int32_t position = 0;
  ZuIntMapEntry* cursor = nullptr;
  intptr_t key = 0;
  while (map.Next(&position, &cursor, &key)) stepped.push_back(key);
  EXPECT_EQ(stepped, expected);
  EXPECT_EQ(map.Next(&position, &cursor, &key), nullptr);
}

TEST_F(MapTest, IntMapKeysAreDistinctWithinABucket) {
  ZuIntMap map(0);
  EXPECT_EQ(map.BucketCount(), 64);
  const intptr_t wide = (static_cast<intptr_t>(1) << 32) + 5;
  // All three keys land in bucket 5, so they can be told apart only by comparing the full key with
  // its sign and upper half.
  map.Set(5, P(50));
  map.Set(-5, P(-50));
  map.Set(wide, P(51));
  void* value = P(1);
  EXPECT_EQ(map.Lookup(-5, &value), 1);
  EXPECT_EQ(value, P(-50));
  EXPECT_EQ(map.Lookup(wide, &value), 1);
  EXPECT_EQ(value, P(51));
  EXPECT_EQ(map.Lookup(6, &value), 0);
  // The miss overwrote the -- earlier value with NULL.
  EXPECT_EQ(value, nullptr);

  // INT_MIN has no positive counterpart in an int, which makes it the edge case for a bucket taken
  // from the magnitude.
  void** slot = map.Slot(INT_MIN);
  EXPECT_EQ(*slot, nullptr);
  EXPECT_EQ(map.Set(INT_MIN, P(7)), slot);
  EXPECT_EQ(map.Contains(INT_MIN), 1);

  EXPECT_EQ(map.Remove(5), P(50));
  EXPECT_EQ(map.Remove(5), nullptr);
  EXPECT_EQ(map.Contains(-5), 1);
  EXPECT_EQ(map.Contains(wide), 1);

  ZuIntMap copy(map);
  copy.Set(9, P(9));
  EXPECT_EQ(map.Contains(9), 1);
}

// Records the visits of an atom map routine.
struct Visits {
  std::vector<std::pair<const ZuAtom*, void*>> seen;
  // Static, so that it fits a plain callback; the Visits object comes back through the user
  // pointer.
  static void Record(void* user, ZuAtom* const* atom, void* value) {
    static_cast<Visits*>(user)->seen.emplace_back(*atom, value);
  }
};

class AtomMapTest : public MapTest {
protected:
  // Three spellings give three atoms with one canonical atom, which is what matching without case
  // compares.
  ZuAtom* count = ZuIntern("count");
  ZuAtom* Count = ZuIntern("Count");
  ZuAtom* COUNT = ZuIntern("COUNT");
  ZuAtom* other = ZuIntern("other");
  std::vector<ZuAtom*> greek = {ZuIntern("alpha"), ZuIntern("beta"),  ZuIntern("gamma"),
                                ZuIntern("delta"), ZuIntern("Alpha"), ZuIntern("epsilon")};
};

TEST_F(AtomMapTest, InsertSkipsOnlyARepeatOfTheNewestPair) {
  ZuAtomMap map;
  ASSERT_EQ(map.IsValid(), 1);
  EXPECT_EQ(map.Insert(Count, P(1)), 1);
  EXPECT_EQ(map.Insert(Count, P(1)), 1);  // stored once
  EXPECT_EQ(map.Insert(Count, P(2)), 1);
  EXPECT_EQ(map.Insert(Count, P(1)), 1);  // (Count, 2) came between: a second entry
  EXPECT_EQ(map.Insert(nullptr, P(1)), 0);

  Visits visits;
  // With 0 as second argument only the exact atom matches.
  map.ForEachMatch(Count, 0, Visits::Record, &visits);
  EXPECT_EQ(visits.seen, (std::vector<std::pair<const ZuAtom*, void*>>{
                             {Count, P(1)}, {Count, P(2)}, {Count, P(1)}}));

  // The value has to match too, so both entries holding 1 stay.
  map.RemovePair(Count, P(2));
  visits.seen.clear();
  map.ForEach(Visits::Record, &visits);
  EXPECT_EQ(visits.seen,
            (std::vector<std::pair<const ZuAtom*, void*>>{{Count, P(1)}, {Count, P(1)}}));
}

TEST_F(AtomMapTest, CaseFormsShareABucketAndMatchByCanonicalAtom) {
  ZuAtomMap map(0);
  map.Insert(Count, P(1));
  map.Insert(other, P(9));
  map.Insert(COUNT, P(2));

  void* value = nullptr;
  EXPECT_EQ(map.Find(count, &value), 0);
  EXPECT_EQ(map.FindNoCase(count, &value), 1);
  EXPECT_EQ(value, P(2));  // the newest of the case forms
  // A null result pointer just asks whether the entry exists.
  EXPECT_EQ(map.Find(Count, nullptr), 1);

  Visits visits;
  map.ForEachMatch(count, 1, Visits::Record, &visits);
  EXPECT_EQ(visits.seen,
            (std::vector<std::pair<const ZuAtom*, void*>>{{COUNT, P(2)}, {Count, P(1)}}));

  map.Remove(count, 1);  // only the most recent case form
  EXPECT_EQ(map.Find(COUNT, nullptr), 0);
  EXPECT_EQ(map.Find(Count, &value), 1);
  map.Remove(count, 0);  // no exact match: nothing
  EXPECT_EQ(map.Find(Count, nullptr), 1);
  map.Remove(Count, 0);
  EXPECT_EQ(map.FindNoCase(count, nullptr), 0);
  EXPECT_EQ(map.Find(other, nullptr), 1);
}

TEST_F(AtomMapTest, ForEachRunsInBucketOrderAndAllowsRemovingTheVisitedEntry) {
  // Six atoms in four buckets guarantee that at least one bucket holds several.
  ZuAtomMap* map = ZuAtomMap::Create(4);
  ASSERT_NE(map, nullptr);
  for (ZuAtom* atom : greek) map->Insert(atom, atom);
  // The bucket comes from the canonical atom, which puts "alpha" and "Alpha" together.
  const std::vector<ZuAtom*> expected = IterationOrder(greek, [](const ZuAtom* atom) {
    return static_cast<uint32_t>(atom->Canonical()->Bucket()) % 4;
  });

  struct Drain {
    ZuAtomMap* map;
    std::vector<ZuAtom*> seen;
  } drain{map, {}};
  map->ForEach(
      [](void* user, ZuAtom* const* atom, void* value) {
        auto* d = static_cast<Drain*>(user);
        d->seen.push_back(*atom);
        // This frees the entry being visited, so ForEach must have taken the link to the next one
        // before the call. Each pair was inserted once, so the pair removed is the visited one.
        d->map->RemovePair(*atom, value);
      },
      &drain);
  EXPECT_EQ(drain.seen, expected);
  EXPECT_EQ(map->FindNoCase(greek[0], nullptr), 0);
  delete map;
}

}  // namespace
