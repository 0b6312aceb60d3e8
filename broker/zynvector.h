#pragma once
#include <cstdint>

class ZynBase;

// The shared block of a ZynVector: its header, then capacity element slots.
struct ZynVectorBlock {
  int32_t count;
  int32_t capacity;
  int32_t owningHolders;  // handles that hold a use reference on every element
  int32_t holders;        // handles that share the block
  ZynBase* elements[];
};

// A handle on a shared, copy-on-write vector of broker objects (null
// elements allowed). A handle is owning or not for its whole life: while a
// block has an owning holder, each non-null element carries one use
// reference on behalf of the block. A handle without a block is empty and
// owns nothing. Growth: 2 for the first block, then doubling below 32, then
// by a quarter.
class ZynVector {
public:
  explicit ZynVector(bool owning) : owning_(owning) {}
  // A handle sharing the other's block.
  ZynVector(const ZynVector& other, bool owning);
  ZynVector(ZynVector&& other) noexcept : block_(other.block_), owning_(other.owning_) {
    other.block_ = nullptr;
  }
  ZynVector(const ZynVector&) = delete;
  ZynVector& operator=(const ZynVector&) = delete;
  // Takes the other's block and its owning flag.
  ZynVector& operator=(ZynVector&& other) noexcept;
  ~ZynVector() { ReleaseHandle(); }

  bool Owning() const { return owning_; }
  int32_t Count() const { return block_ ? block_->count : 0; }
  int32_t Capacity() const { return block_ ? block_->capacity : 0; }
  ZynBase* At(int32_t index) const { return block_->elements[index]; }
  const ZynVectorBlock* Block() const { return block_; }

  // Appends the element; its index, -1 when memory runs out.
  int32_t Append(ZynBase* element);
  // Appends the other's elements; shares its block when this one is empty.
  void AppendAll(const ZynVector& other);
  // Removes the last occurrence; 1 when there was one.
  int32_t Remove(ZynBase* element);
  // Removes the element at the index and returns it (an owning handle has
  // released its use reference); none for an index out of range.
  ZynBase* RemoveAt(int32_t index);
  // The index of the last occurrence, or -1.
  int32_t IndexOf(const ZynBase* element) const;
  // 1 when both share one block or hold the same elements in one order.
  int32_t Equals(const ZynVector& other) const;
  // Drops the block: the handle is empty afterwards.
  void Clear() { ReleaseHandle(); }

private:
  // Copies a shared block so that this handle is its only holder.
  bool Unshare();
  bool Grow(int32_t needed);
  void ReleaseHandle();
  static ZynVectorBlock* NewBlock(int32_t capacity);
  static ZynVectorBlock* CloneBlock(const ZynVectorBlock* block);
  static void AddRefElements(ZynVectorBlock* block);
  static void ReleaseBlock(ZynVectorBlock* block, bool owning);
  // Takes a holder (and owning holder) of the block.
  void Share(ZynVectorBlock* block);

  ZynVectorBlock* block_ = nullptr;
  bool owning_;
};
