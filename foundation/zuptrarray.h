#pragma once
#include <atomic>
#include <cstdint>

// The shared part of a ZuPtrArray: the element array and its sizes.
struct ZuPtrArrayHeader {
  void** items;  // ZuMalloc block, NULL while the capacity is 0
  int32_t count;
  int32_t capacity;
  std::atomic<int32_t> references;  // handles sharing this header
};

// Orders two elements: negative when a comes first, 0 when equal.
using ZuPtrCompare = int (*)(const void* a, const void* b);

// A growable array of untyped pointers. Copies of a handle share one header,
// so a change through one handle is seen through all of them (no copy on
// write). The array takes no lock: callers keep concurrent writers apart.
// A full array grows from capacity 0 to 4, doubles below 32 and then grows by
// a quarter (4, 8, 16, 32, 40, 50, ...). Searches run from the end, where
// recently added elements are.
class ZuPtrArray {
public:
  ZuPtrArray();
  // n NULL elements (count n) for n > 0.
  explicit ZuPtrArray(int32_t size);
  ZuPtrArray(const ZuPtrArray& other);
  ZuPtrArray& operator=(const ZuPtrArray& other);
  ~ZuPtrArray();

  // Shares the other's header and releases the old one.
  void Assign(const ZuPtrArray& other);

  int32_t Count() const;
  int32_t Capacity() const;
  // Number of handles sharing the header; containers that share an array
  // free their own entries only when it is 1 or less.
  int32_t References() const;
  // The element at i; NULL when i is not below the count.
  void* GetAt(int32_t i) const;

  // Stores p at i, which must be below the capacity (the count is not
  // changed); returns the slot's address.
  void** SetAt(int32_t i, void* p);
  // Stores p at the end, growing when full; returns p, or NULL when the
  // array could not grow.
  void* Append(void* p);
  // Appends all elements of the other; the capacity grows to exactly the new
  // count when needed.
  void AppendArray(const ZuPtrArray& other);
  // Grows the capacity to n when smaller and raises the count to n; the new
  // elements are NULL. A smaller n changes nothing.
  void SetSize(int32_t n);
  // Count 0; the capacity stays.
  void RemoveAll();
  // Replaces the elements by a copy of the other's; a capacity that is too
  // small becomes the other's capacity.
  void Copy(const ZuPtrArray& other);

  // Index of the last slot holding p, -1 when absent.
  int32_t IndexOf(const void* p) const;
  int Contains(const void* p) const;
  // Inserts p at i (0 to count), moving the later elements up; i = count
  // appends. Returns 0 for an index out of range or when the array could not
  // grow, else 1.
  int InsertAt(int32_t i, void* p);
  // Removes and returns the element at i, moving the later ones down; NULL
  // when i is negative or not below the count.
  void* RemoveAt(int32_t i);
  // Appends p unless present: 1 when appended, 0 when present.
  int AddUnique(void* p);
  // Removes the last occurrence of p: 1 when removed, 0 when absent.
  int Remove(const void* p);
  // Appends every element of the other not yet present; returns the new count.
  int32_t AddAllUnique(const ZuPtrArray& other);

  // Sorts in place by selection: each position in turn receives the smallest
  // remaining element (the first of equal ones), by the comparison, or by
  // unsigned pointer value when it is NULL.
  void Sort(ZuPtrCompare compare);

private:
  bool Reallocate(int32_t capacity);
  bool Grow();
  // Stores p at the end, growing when full; false when it could not grow.
  bool Push(void* p);

  ZuPtrArrayHeader* header_;
};
