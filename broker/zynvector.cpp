/*
 * Keeps vectors of object pointers in reference-counted, copy-on-write blocks that several handles
 * share. Two counts in the block drive it: holders decides when the memory goes, owningHolders
 * when the elements' use references go. A change to the elements first passes through Unshare,
 * which gives the handle a block of its own, then through Grow when there is no room, so other
 * handles keep what they saw. Share and ReleaseHandle adjust both counts together.
 */
#include "broker/zynvector.h"

#include <cstring>

#include "broker/zynbase.h"
#include "foundation/zualloc.h"

namespace {

constexpr int32_t kFirstCapacity = 2;
constexpr int32_t kDoublingLimit = 32;

uint32_t BlockSize(int32_t capacity) {
  return static_cast<uint32_t>(sizeof(ZynVectorBlock) + sizeof(ZynBase*) * capacity);
}

}  // namespace

ZynVectorBlock* ZynVector::NewBlock(int32_t capacity) {
  auto* block = static_cast<ZynVectorBlock*>(ZuMalloc(BlockSize(capacity)));
  if (block) *block = ZynVectorBlock{0, capacity, 0, 0};
  return block;
}

// The copy has room for exactly the current elements, so an Append after it goes on to Grow. Both
// holder counts start at 0 and no references are taken; the caller does that.
ZynVectorBlock* ZynVector::CloneBlock(const ZynVectorBlock* block) {
  ZynVectorBlock* copy = NewBlock(block->count);
  if (!copy) return nullptr;
  copy->count = block->count;
  std::memcpy(copy->elements, block->elements, sizeof(ZynBase*) * block->count);
  return copy;
}

void ZynVector::AddRefElements(ZynVectorBlock* block) {
  for (int32_t i = 0; i < block->count; ++i)
    if (block->elements[i]) block->elements[i]->AddRef();
}

// Expects the counts already lowered. The two tests are separate: when the last owning handle
// leaves while a non-owning one stays, the elements are released but the block lives on.
void ZynVector::ReleaseBlock(ZynVectorBlock* block, bool owning) {
  if (owning && block->owningHolders <= 0) {
    for (int32_t i = 0; i < block->count; ++i) ZynRelease(block->elements[i]);
  }
  if (block->holders <= 0) ZuFree(block);
}

void ZynVector::Share(ZynVectorBlock* block) {
  block_ = block;
  ++block->holders;
  // Just the step from 0 to 1 owning holder adds references, since they belong to the block; a
  // second owning handle adds none.
  if (owning_ && ++block->owningHolders == 1) AddRefElements(block);
}

ZynVector::ZynVector(const ZynVector& other, bool owning) : owning_(owning) {
  if (other.block_) Share(other.block_);
}

ZynVector& ZynVector::operator=(ZynVector&& other) noexcept {
  if (&other != this) {
    ReleaseHandle();
    block_ = other.block_;
    owning_ = other.owning_;
    other.block_ = nullptr;
  }
  return *this;
}

void ZynVector::ReleaseHandle() {
  ZynVectorBlock* block = block_;
  if (!block) return;
  block_ = nullptr;
  --block->holders;
  if (owning_) --block->owningHolders;
  if (block->holders <= 0 || (owning_ && block->owningHolders <= 0)) ReleaseBlock(block, owning_);
}

bool ZynVector::Unshare() {
  if (!block_ || block_->holders <= 1) return true;
  ZynVectorBlock* copy = CloneBlock(block_);
  if (!copy) return false;
  copy->holders = 1;
  if (owning_) {
    copy->owningHolders = 1;
    // The copy takes its references before ReleaseHandle drops the old block's, or elements held
    // by nothing else would end between the two.
    AddRefElements(copy);
  }
  ReleaseHandle();
  block_ = copy;
  return true;
}

bool ZynVector::Grow(int32_t needed) {
  int32_t capacity = kFirstCapacity;
  if (block_) {
    // Capacities run 2, 4, 8, 16, 32, then 40, 50, 62, as the quarter is rounded down.
    capacity = block_->capacity < kDoublingLimit ? block_->capacity * 2
                                                 : block_->capacity + block_->capacity / 4;
  }
  if (capacity < needed) capacity = needed;
  ZynVectorBlock* grown = NewBlock(capacity);
  if (!grown) return false;
  grown->holders = 1;
  grown->owningHolders = owning_ ? 1 : 0;
  if (block_) {
    // The handle is the block's only holder: the elements move with their
    // use references, and the old block goes without touching them.
    grown->count = block_->count;
    std::memcpy(grown->elements, block_->elements, sizeof(ZynBase*) * block_->count);
    ZuFree(block_);
  }
  block_ = grown;
  return true;
}

int32_t ZynVector::Append(ZynBase* element) {
  if (!Unshare()) return -1;
  if (Count() + 1 > Capacity() && !Grow(Count() + 1)) return -1;
  if (owning_ && element) element->AddRef();
  block_->elements[block_->count] = element;
  return block_->count++;
}

void ZynVector::AppendAll(const ZynVector& other) {
  if (other.Count() == 0) return;
  if (&other == this) {  // appends a copy of itself
    // The second handle keeps the old block alive and its count fixed while this one unshares and
    // appends to its own copy.
    ZynVector same(other, false);
    AppendAll(same);
    return;
  }
  if (Count() == 0) {
    ReleaseHandle();
    Share(other.block_);
    return;
  }
  const int32_t total = Count() + other.Count();
  if (!Unshare() || (total > Capacity() && !Grow(total))) return;
  for (int32_t i = 0; i < other.Count(); ++i) {
    ZynBase* element = other.At(i);
    if (owning_ && element) element->AddRef();
    block_->elements[block_->count++] = element;
  }
}

int32_t ZynVector::IndexOf(const ZynBase* element) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (block_->elements[i] == element) return i;
  return -1;
}

ZynBase* ZynVector::RemoveAt(int32_t index) {
  if (index < 0 || index >= Count() || !Unshare()) return nullptr;
  ZynBase* element = block_->elements[index];
  // The ranges overlap, hence memmove. Removing index 1 of 4 moves 4 - 1 - 1 = 2 elements down.
  std::memmove(block_->elements + index, block_->elements + index + 1,
               sizeof(ZynBase*) * (block_->count - index - 1));
  --block_->count;
  if (owning_) ZynRelease(element);
  return element;
}

int32_t ZynVector::Remove(ZynBase* element) {
  const int32_t index = IndexOf(element);
  if (index < 0) return 0;
  RemoveAt(index);
  return 1;
}

int32_t ZynVector::Equals(const ZynVector& other) const {
  if (block_ == other.block_) return 1;
  if (Count() != other.Count()) return 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (At(i) != other.At(i)) return 0;
  return 1;
}
