/*
 * Implements a growable array of borrowed pointers whose handles share a counted header. Copying a
 * handle or calling Assign shares the header, so a change made through one handle shows in the
 * others, while Copy duplicates the elements into this handle's own header. Growth goes through
 * Reallocate, and its callers give up before touching the elements when it fails. The reference
 * count is atomic, but the elements and the count of them are not guarded.
 */
#include "foundation/zuptrarray.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/zualloc.h"
#include "foundation/zurefcount.h"

namespace {

// A new header with references 1, or NULL when the allocator refuses it; a
// handle with a NULL header reads as empty and ignores writes.
ZuPtrArrayHeader* NewHeader() {
  void* memory = ZuMalloc(sizeof(ZuPtrArrayHeader));
  if (!memory) return nullptr;
  return new (memory) ZuPtrArrayHeader{nullptr, 0, 0, {1}};
}

void ReleaseHeader(ZuPtrArrayHeader* header) {
  // A nonzero answer from Release means other handles still use the header. The last one frees the
  // slots, not the objects they point to.
  if (!header || ZuRefCount::Release(&header->references)) return;
  ZuFree(header->items);
  header->~ZuPtrArrayHeader();
  ZuFree(header);
}

// The capacity after the next growth step of a full array.
int32_t NextCapacity(int32_t capacity) {
  if (capacity <= 0) capacity = 2;
  // Doubles below 32, then adds a quarter: 0, 4, 8, 16, 32, 40, 50, 62.
  return capacity < 32 ? capacity * 2 : capacity + capacity / 4;
}

}  // namespace

ZuPtrArray::ZuPtrArray() : header_(NewHeader()) {}

ZuPtrArray::ZuPtrArray(int32_t size) : header_(NewHeader()) {
  if (size > 0) SetSize(size);
}

ZuPtrArray::ZuPtrArray(const ZuPtrArray& other) : header_(other.header_) {
  // Relaxed order is enough, since the other handle's own reference keeps the header alive
  // meanwhile.
  if (header_) header_->references.fetch_add(1, std::memory_order_relaxed);
}

ZuPtrArray& ZuPtrArray::operator=(const ZuPtrArray& other) {
  Assign(other);
  return *this;
}

ZuPtrArray::~ZuPtrArray() { ReleaseHeader(header_); }

void ZuPtrArray::Assign(const ZuPtrArray& other) {
  if (header_ == other.header_) return;
  if (other.header_) other.header_->references.fetch_add(1, std::memory_order_relaxed);
  ReleaseHeader(header_);
  header_ = other.header_;
}

int32_t ZuPtrArray::Count() const { return header_ ? header_->count : 0; }

int32_t ZuPtrArray::Capacity() const { return header_ ? header_->capacity : 0; }

int32_t ZuPtrArray::References() const {
  return header_ ? header_->references.load(std::memory_order_acquire) : 0;
}

void* ZuPtrArray::GetAt(int32_t i) const {
  if (!header_ || i < 0 || i >= header_->count) return nullptr;
  return header_->items[i];
}

// The index must lie within 0 to count - 1; it is not tested here. The returned slot address goes
// stale once the items are reallocated.
void** ZuPtrArray::SetAt(int32_t i, void* p) {
  header_->items[i] = p;
  return &header_->items[i];
}

bool ZuPtrArray::Reallocate(int32_t capacity) {
  // The byte size must fit the 32-bit argument below, so it is computed in 64 bits first; with
  // 8-byte pointers the limit is 536,870,911 slots.
  if (!header_ || capacity < 0 ||
      static_cast<uint64_t>(capacity) * sizeof(void*) > UINT32_MAX)
    return false;
  void* items = ZuRealloc(header_->items, static_cast<uint32_t>(capacity * sizeof(void*)));
  // NULL is a failure only when slots were asked for. The header is updated after this test, so a
  // refusal leaves its fields as they were.
  if (!items && capacity > 0) return false;
  header_->items = static_cast<void**>(items);
  header_->capacity = capacity;
  return true;
}

bool ZuPtrArray::Grow() { return Reallocate(NextCapacity(header_->capacity)); }

bool ZuPtrArray::Push(void* p) {
  if (!header_) return false;
  if (header_->count >= header_->capacity && !Grow()) return false;
  header_->items[header_->count++] = p;
  return true;
}

// Appending NULL answers NULL even when it succeeds, so the answer cannot tell that from a
// failure.
void* ZuPtrArray::Append(void* p) { return Push(p) ? p : nullptr; }

void ZuPtrArray::AppendArray(const ZuPtrArray& other) {
  if (!header_ || !other.header_ || other.header_->count == 0) return;
  // Read the other's count first: it may be this very array.
  const int32_t added = other.header_->count;
  const int32_t total = header_->count + added;
  if (total > header_->capacity && !Reallocate(total)) return;
  // The source pointer is read after Reallocate, so appending an array to itself uses the moved
  // items: [a, b] becomes [a, b, a, b].
  std::memmove(header_->items + header_->count, other.header_->items, added * sizeof(void*));
  header_->count = total;
}

void ZuPtrArray::SetSize(int32_t n) {
  // Only ever grows; a smaller size is ignored.
  if (!header_ || n <= header_->count) return;
  if (n > header_->capacity && !Reallocate(n)) return;
  // Cleared so that the new slots read as NULL.
  std::memset(header_->items + header_->count, 0, (n - header_->count) * sizeof(void*));
  header_->count = n;
}

void ZuPtrArray::RemoveAll() {
  // The slots stay allocated for reuse, and every handle that shares the header sees the array
  // empty.
  if (header_) header_->count = 0;
}

void ZuPtrArray::Copy(const ZuPtrArray& other) {
  if (!header_ || header_ == other.header_) return;
  const int32_t count = other.Count();
  // A count above this capacity is at least 1, so the other header exists when its capacity is
  // read.
  if (count > header_->capacity && !Reallocate(other.header_->capacity)) return;
  if (count > 0) std::memcpy(header_->items, other.header_->items, count * sizeof(void*));
  header_->count = count;
}

int32_t ZuPtrArray::IndexOf(const void* p) const {
  // Searches from the end, so among duplicates the last is found: in [a, b, a] the answer for a is
  // 2, and Remove takes that one out.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (header_->items[i] == p) return i;
  return -1;
}

int ZuPtrArray::Contains(const void* p) const { return IndexOf(p) >= 0 ? 1 : 0; }

int ZuPtrArray::InsertAt(int32_t i, void* p) {
  if (!header_ || i < 0 || i > header_->count) return 0;
  if (header_->count >= header_->capacity && !Grow()) return 0;
  // An index equal to the count moves nothing and appends.
  std::memmove(header_->items + i + 1, header_->items + i, (header_->count - i) * sizeof(void*));
  header_->items[i] = p;
  ++header_->count;
  return 1;
}

void* ZuPtrArray::RemoveAt(int32_t i) {
  if (!header_ || i < 0 || i >= header_->count) return nullptr;
  void* removed = header_->items[i];
  --header_->count;
  // The count is already lowered, so it gives the number of elements behind the gap: removing
  // index 1 of 5 moves 4 - 1 = 3.
  std::memmove(header_->items + i, header_->items + i + 1, (header_->count - i) * sizeof(void*));
  return removed;
}

int ZuPtrArray::AddUnique(void* p) {
  // A duplicate answers 0, just as a failed push does.
  if (Contains(p)) return 0;
  return Push(p) ? 1 : 0;
}

int ZuPtrArray::Remove(const void* p) {
  const int32_t i = IndexOf(p);
  if (i < 0) return 0;
  RemoveAt(i);
  return 1;
}

int32_t ZuPtrArray::AddAllUnique(const ZuPtrArray& other) {
  for (int32_t i = 0; i < other.Count(); ++i) AddUnique(other.GetAt(i));
  // The answer is the whole count, not the number added.
  return Count();
}

// Selection sort in place, by address when there is no compare function. Equal elements may change
// their order: a swap that brings a smaller element forward can carry one past its equal.
void ZuPtrArray::Sort(ZuPtrCompare compare) {
  const int32_t count = Count();
  for (int32_t i = 0; i + 1 < count; ++i) {
    int32_t smallest = i;
    for (int32_t j = i + 1; j < count; ++j) {
      void* a = header_->items[j];
      void* b = header_->items[smallest];
      const bool less = compare ? compare(a, b) < 0
                                : reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
      if (less) smallest = j;
    }
    void* held = header_->items[i];
    header_->items[i] = header_->items[smallest];
    header_->items[smallest] = held;
  }
}
