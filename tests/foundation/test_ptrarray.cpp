/*
 * Tests the plain pointer array and the array of counted elements for growth, order, sharing and
 * release. The plain tests store small integers cast to pointers, which are compared but not
 * followed, and Elements turns the contents back into numbers so that one comparison covers order
 * and count. The fixture compares the number of live blocks before and after each test, so
 * whatever a test allocates must be released by the end of its body. The counted tests use
 * elements that record their destruction, which shows the moment an array drops its last
 * reference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuptrarray.h"
#include "foundation/zurefarray.h"

namespace {

// Numbers from 1 up keep an element distinct from null, which Elements reports as 0.
void* P(intptr_t n) { return reinterpret_cast<void*>(n); }

// Reads only up to the count, so stale pointers between the count and the capacity do not show.
std::vector<intptr_t> Elements(const ZuPtrArray& array) {
  std::vector<intptr_t> out;
  for (int32_t i = 0; i < array.Count(); ++i)
    out.push_back(reinterpret_cast<intptr_t>(array.GetAt(i)));
  return out;
}

// Every test leaves no block behind.
class PtrArrayTest : public testing::Test {
protected:
  // A baseline rather than zero, so blocks already live before the test are not held against it.
  void SetUp() override { liveAtStart_ = ZuLiveBlockCount(); }
  // Runs after the locals of the test body are destroyed, so their handles have let go by now.
  void TearDown() override { EXPECT_EQ(ZuLiveBlockCount(), liveAtStart_) << "blocks leaked"; }

private:
  int64_t liveAtStart_ = 0;
};

TEST_F(PtrArrayTest, GrowsToFourThenDoublesThenByAQuarter) {
  ZuPtrArray array;
  EXPECT_EQ(array.Capacity(), 0);
  std::vector<int32_t> capacities;
  // 121 is the first count that does not fit a capacity of 120, so the last append forces the step
  // to 150.
  for (intptr_t i = 1; i <= 121; ++i) {
    ASSERT_EQ(array.Append(P(i)), P(i));
    if (capacities.empty() || capacities.back() != array.Capacity())
      capacities.push_back(array.Capacity());
  }
  // From 32 on, each step adds a quarter rounded down: 32 + 8 = 40, 50 + 12 = 62, 77 + 19 = 96,
  // 120 + 30 = 150.
  EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 16, 32, 40, 50, 62, 77, 96, 120, 150}));
  EXPECT_EQ(array.Count(), 121);
  EXPECT_EQ(array.GetAt(0), P(1));
  EXPECT_EQ(array.GetAt(120), P(121));
}

TEST_F(PtrArrayTest, SizedArrayHoldsNullElements) {
  ZuPtrArray array(3);
  EXPECT_EQ(array.Count(), 3);
  EXPECT_EQ(array.Capacity(), 3);
  EXPECT_EQ(Elements(array), (std::vector<intptr_t>{0, 0, 0}));
  array.Append(P(7));
  EXPECT_EQ(array.Capacity(), 6);  // a full array of 3 doubles
}

TEST_F(PtrArrayTest, InsertAndRemoveKeepTheOrder) {
  ZuPtrArray array;
  for (intptr_t i : {1, 2, 3}) array.Append(P(i));
  EXPECT_EQ(array.InsertAt(0, P(10)), 1);
  // Index 2 refers to the array after the first insertion, 10 1 2 3, so 20 lands between 1 and 2.
  EXPECT_EQ(array.InsertAt(2, P(20)), 1);
  EXPECT_EQ(array.InsertAt(array.Count(), P(30)), 1);  // at the count: appends
  EXPECT_EQ(Elements(array), (std::vector<intptr_t>{10, 1, 20, 2, 3, 30}));
  EXPECT_EQ(array.InsertAt(-1, P(99)), 0);
  EXPECT_EQ(array.InsertAt(array.Count() + 1, P(99)), 0);

  EXPECT_EQ(array.RemoveAt(2), P(20));
  EXPECT_EQ(array.RemoveAt(0), P(10));
  // Insertion accepts the count as an index, but removal does not, as no element is there.
  EXPECT_EQ(array.RemoveAt(array.Count()), nullptr);
  EXPECT_EQ(array.RemoveAt(-1), nullptr);
  EXPECT_EQ(Elements(array), (std::vector<intptr_t>{1, 2, 3, 30}));

  array.RemoveAll();
  EXPECT_EQ(array.Count(), 0);
  // Six elements had taken the capacity from 4 to 8, and emptying the array keeps that block.
  EXPECT_EQ(array.Capacity(), 8);
}

TEST_F(PtrArrayTest, SearchesFindTheLastOccurrence) {
  ZuPtrArray array;
  for (intptr_t i : {5, 6, 5, 7}) array.Append(P(i));
  EXPECT_EQ(array.IndexOf(P(5)), 2);
  EXPECT_EQ(array.IndexOf(P(8)), -1);
  EXPECT_EQ(array.Contains(P(7)), 1);
  EXPECT_EQ(array.Contains(P(8)), 0);

  EXPECT_EQ(array.Remove(P(5)), 1);  // the later 5
  EXPECT_EQ(Elements(array), (std::vector<intptr_t>{5, 6, 7}));
  EXPECT_EQ(array.Remove(P(8)), 0);

  EXPECT_EQ(array.AddUnique(P(6)), 0);
  EXPECT_EQ(array.AddUnique(P(9)), 1);
  EXPECT_EQ(Elements(array), (std::vector<intptr_t>{5, 6, 7, 9}));

  ZuPtrArray other;
  for (intptr_t i : {9, 1, 5, 2, 1}) other.Append(P(i));
  // The result is the count afterwards, 4 + 2 = 6, not the number added. The second 1 is skipped
  // because the first one is already in by then.
  EXPECT_EQ(array.AddAllUnique(other), 6);
  EXPECT_EQ(Elements(array), (std::vector<intptr_t>{5, 6, 7, 9, 1, 2}));
}

TEST_F(PtrArrayTest, CopiesOfAHandleShareOneArray) {
  ZuPtrArray first;
  first.Append(P(1));
  {
    ZuPtrArray copy(first);
    EXPECT_EQ(first.References(), 2);
    copy.Append(P(2));
    // A plain array is not copied on a write, so an append through one handle shows through the
    // other.
    EXPECT_EQ(Elements(first), (std::vector<intptr_t>{1, 2}));
  }
  EXPECT_EQ(first.References(), 1);

  ZuPtrArray other;
  other.Append(P(3));
  other.Assign(first);  // the old array of other is released
  EXPECT_EQ(first.References(), 2);
  other.Assign(first);  // the same header: nothing changes
  EXPECT_EQ(first.References(), 2);
  EXPECT_EQ(Elements(other), (std::vector<intptr_t>{1, 2}));
}

TEST_F(PtrArrayTest, CopyAppendArrayAndSetSizeFillTheElements) {
  ZuPtrArray source;
  for (intptr_t i : {1, 2, 3, 4, 5}) source.Append(P(i));  // capacity 8

  ZuPtrArray copy;
  copy.Append(P(9));
  copy.Copy(source);
  EXPECT_EQ(Elements(copy), (std::vector<intptr_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(copy.Capacity(), 8);  // too small, so it became the source's
  copy.Copy(ZuPtrArray());
  EXPECT_EQ(copy.Count(), 0);

  ZuPtrArray appended;
  appended.Append(P(7));
  appended.AppendArray(source);
  EXPECT_EQ(appended.Capacity(), 6);  // exactly the new count
  appended.AppendArray(appended);     // with itself: its elements twice
  EXPECT_EQ(Elements(appended), (std::vector<intptr_t>{7, 1, 2, 3, 4, 5, 7, 1, 2, 3, 4, 5}));

  ZuPtrArray sized;
  sized.Append(P(1));
  sized.Append(P(2));
  sized.RemoveAt(1);  // leaves an old pointer behind the count
  // The capacity of 4 already suffices, so index 1 still holds the old P(2) unless SetSize clears
  // the slots it exposes.
  sized.SetSize(3);
  EXPECT_EQ(Elements(sized), (std::vector<intptr_t>{1, 0, 0}));
  sized.SetSize(1);  // smaller: nothing changes
  EXPECT_EQ(sized.Count(), 3);
  EXPECT_EQ(*sized.SetAt(1, P(4)), P(4));
  EXPECT_EQ(Elements(sized), (std::vector<intptr_t>{1, 4, 0}));
}

TEST_F(PtrArrayTest, SortsByTheComparisonOrByAddress) {
  ZuPtrArray array;
  for (intptr_t i : {30, 10, 40, 20}) array.Append(P(i));
  array.Sort(nullptr);
  EXPECT_EQ(Elements(array), (std::vector<intptr_t>{10, 20, 30, 40}));

  // The comparison receives the elements themselves, not pointers to their slots as with qsort.
  array.Sort([](const void* a, const void* b) {
    const auto x = reinterpret_cast<intptr_t>(a), y = reinterpret_cast<intptr_t>(b);
    return x > y ? -1 : x < y ? 1 : 0;
  });
  EXPECT_EQ(Elements(array), (std::vector<intptr_t>{40, 30, 20, 10}));

  // Ordered by tens only: selection keeps the first of equal elements in
  // front at each step.
  ZuPtrArray tens;
  for (intptr_t i : {21, 11, 22, 12}) tens.Append(P(i));
  // Traced from 21 11 22 12: 11 swaps with 21, then 12 swaps with 21, giving 11 12 22 21. The last
  // two compare equal, so 22 stays in front and the sort is not stable.
  tens.Sort([](const void* a, const void* b) {
    return static_cast<int>(reinterpret_cast<intptr_t>(a) / 10 - reinterpret_cast<intptr_t>(b) / 10);
  });
  EXPECT_EQ(Elements(tens), (std::vector<intptr_t>{11, 12, 22, 21}));
}

// A counted element that records its destruction.
class Element : public ZuRefCounted {
public:
  explicit Element(int* destroyed) : destroyed_(destroyed) {}
  ~Element() override { ++*destroyed_; }

private:
  // Points at a counter local to the test, which has to outlive the element.
  int* destroyed_;
};

TEST_F(PtrArrayTest, RefArrayHoldsOneReferencePerElement) {
  int destroyed = 0;
  Element* a = new Element(&destroyed);
  Element* b = new Element(&destroyed);
  a->AddRef();  // the test's own reference
  {
    ZuRefArray array;
    EXPECT_EQ(array.SetAt(-1, a), 0);
    ASSERT_EQ(array.SetAt(2, a), 1);
    // Storing past the end extends the array to index + 1 and leaves null in the gap.
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array.GetAt(0), nullptr);
    EXPECT_EQ(a->References(), 2);

    // Storing the element already at the index keeps it alive.
    ASSERT_EQ(array.SetAt(2, a), 1);
    EXPECT_EQ(a->References(), 2);

    ASSERT_EQ(array.SetAt(0, b), 1);
    ASSERT_EQ(array.SetAt(0, nullptr), 1);  // releases b's only reference
    EXPECT_EQ(destroyed, 1);
  }
  // The destroyed array gave up its reference, and the test's own one keeps the element alive.
  EXPECT_EQ(a->References(), 1);
  EXPECT_EQ(destroyed, 1);
  a->Release();
  EXPECT_EQ(destroyed, 2);
}

TEST_F(PtrArrayTest, RefArrayWriterGetsItsOwnBlock) {
  int destroyed = 0;
  Element* a = new Element(&destroyed);
  Element* b = new Element(&destroyed);
  ZuRefArray first;
  first.SetAt(0, a);
  ZuRefArray second(first);
  ASSERT_EQ(second.SetAt(0, b), 1);
  EXPECT_EQ(first.GetAt(0), a);
  EXPECT_EQ(second.GetAt(0), b);
  // The second array replaced its slot with b, so only the first array's block still refers to a.
  EXPECT_EQ(a->References(), 1);

  second = first;  // back to sharing: b's last reference goes
  EXPECT_EQ(destroyed, 1);
  // Sharing a block adds no reference to its elements; only a separate copy of the block does.
  EXPECT_EQ(a->References(), 1);
  second.Release();
  EXPECT_EQ(second.Count(), 0);
  EXPECT_EQ(first.GetAt(0), a);
  first.Release();
  EXPECT_EQ(destroyed, 2);
}

}  // namespace
