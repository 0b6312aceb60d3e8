/*
 * Copying or assigning a handle only shares a block and adjusts reference counts, while an edit in
 * place first obtains a block this handle alone holds. Replacing and appending go through Reserve,
 * which allocates, copies or grows under the policy's lock; cutting needs no more room and goes
 * straight to MakeUnique. Because reserving can move the text, an input pointer into the handle's
 * own text is turned into an offset beforehand and back into a pointer afterwards.
 */
#pragma once
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/zulock.h"
#include "foundation/zutextblock.h"
#include "foundation/zutexthandle.h"

// The members of ZuTextHandle, for the unit of each string kind, which
// specialises ZuTextBlockPolicy for its block and then instantiates the
// handle explicitly.

// What a string kind decides for its blocks: Capacity(length), the units a
// new or grown block gets for a needed length, and Lock(), the unit lock
// that Reserve holds.
template <class TextBlock>
struct ZuTextBlockPolicy;

template <class Handle, class TextBlock>
ZuTextHandle<Handle, TextBlock>::ZuTextHandle(const ZuTextHandle& other) : block_(other.block_) {
  ZuRetainTextBlock(block_);
}

template <class Handle, class TextBlock>
ZuTextHandle<Handle, TextBlock>& ZuTextHandle<Handle, TextBlock>::operator=(
    const ZuTextHandle& other) {
  Share(other.block_);
  return *this;
}

template <class Handle, class TextBlock>
ZuTextHandle<Handle, TextBlock>::~ZuTextHandle() {
  ZuReleaseTextBlock(block_);
}

template <class Handle, class TextBlock>
Handle ZuTextHandle<Handle, TextBlock>::Concat(const Handle& other) const {
  return ConcatUnits(other.Text(), other.Length());
}

template <class Handle, class TextBlock>
void ZuTextHandle<Handle, TextBlock>::Assign(const Handle& other) {
  Share(other.block_);
}

template <class Handle, class TextBlock>
void ZuTextHandle<Handle, TextBlock>::Append(const Handle& other) {
  AppendUnits(other.Text(), other.Length());
}

// Does nothing for an empty handle or a sole owner, even when the block has less capacity than
// length; enlarging is left to Reserve.
template <class Handle, class TextBlock>
void ZuTextHandle<Handle, TextBlock>::MakeUnique(int32_t length) {
  if (!ZuTextBlockShared(block_)) return;
  // Never smaller than the text it copies.
  size_t room = static_cast<size_t>(std::max(length, block_->length));
  TextBlock* copy = ZuNewTextBlock<TextBlock>(ZuTextBlockPolicy<TextBlock>::Capacity(room));
  // The extra unit is the terminator.
  memcpy(copy->text, block_->text, (static_cast<size_t>(block_->length) + 1) * sizeof(Unit));
  copy->length = block_->length;
  // Given up only after the copy, since the old text may vanish with this reference.
  ZuReleaseTextBlock(block_);
  block_ = copy;
}

// Length 0 has two outcomes: a handle with a block gives it up, one without gets a new empty
// block.
template <class Handle, class TextBlock>
void ZuTextHandle<Handle, TextBlock>::Reserve(int32_t length) {
  using Policy = ZuTextBlockPolicy<TextBlock>;
  ZuLockGuard guard(Policy::Lock());
  if (!block_) {
    block_ = ZuNewTextBlock<TextBlock>(Policy::Capacity(std::max(length, 0)));
    return;
  }
  if (length == 0) {
    ZuReleaseTextBlock(block_);
    block_ = nullptr;
    return;
  }
  MakeUnique(length);
  // Growing may move the block, so it must follow MakeUnique: other handles would keep the old
  // address.
  if (block_->capacity < length) ZuGrowTextBlock(block_, Policy::Capacity(length));
}

template <class Handle, class TextBlock>
Handle ZuTextHandle<Handle, TextBlock>::ConcatUnits(const Unit* text, size_t length) const {
  if (length == 0) return static_cast<const Handle&>(*this);
  size_t start = Length();
  size_t total = start + length;
  Handle result;
  result.block_ = ZuNewTextBlock<TextBlock>(ZuTextBlockPolicy<TextBlock>::Capacity(total));
  memcpy(result.block_->text, Text(), start * sizeof(Unit));
  memcpy(result.block_->text + start, text, length * sizeof(Unit));
  result.block_->text[total] = 0;
  result.block_->length = ZuCheckedTextLength(total);
  return result;
}

template <class Handle, class TextBlock>
void ZuTextHandle<Handle, TextBlock>::AssignUnits(const Unit* text) {
  if (block_ && text == block_->text) return;
  if (!text) text = kEmptyText;
  ReplaceUnits(text, std::char_traits<Unit>::length(text));
}

template <class Handle, class TextBlock>
void ZuTextHandle<Handle, TextBlock>::ReplaceUnits(const Unit* text, size_t length) {
  ptrdiff_t own = OffsetInText(text);
  Reserve(ZuCheckedTextLength(length));
  // Reserve(0) has freed the block, and NULL already stands for the empty text.
  if (!block_) return;
  memmove(block_->text, own >= 0 ? block_->text + own : text, length * sizeof(Unit));
  block_->text[length] = 0;
  block_->length = static_cast<int32_t>(length);
}

template <class Handle, class TextBlock>
void ZuTextHandle<Handle, TextBlock>::AppendUnits(const Unit* text, size_t length) {
  if (length == 0) return;
  // The text may lie in this block, which the reservation may copy or move.
  ptrdiff_t own = OffsetInText(text);
  size_t start = Length();
  Reserve(ZuCheckedTextLength(start + length));
  // Appending "abc" to itself: own is 0 and start is 3, Reserve makes room for 6, and units 0 to 2
  // are copied to 3, giving "abcabc".
  memmove(block_->text + start, own >= 0 ? block_->text + own : text, length * sizeof(Unit));
  block_->text[start + length] = 0;
  block_->length = static_cast<int32_t>(start + length);
}

// A negative length counts as 0, and cutting to 0 keeps an empty block rather than freeing it.
template <class Handle, class TextBlock>
void ZuTextHandle<Handle, TextBlock>::TruncateUnits(int32_t length) {
  int32_t cut = std::max(length, 0);
  if (!block_ || cut >= block_->length) return;
  MakeUnique(block_->length);
  block_->text[cut] = 0;
  block_->length = cut;
}

template <class Handle, class TextBlock>
void ZuTextHandle<Handle, TextBlock>::Share(TextBlock* block) {
  if (block_ == block) return;
  ZuRetainTextBlock(block);
  ZuReleaseTextBlock(block_);
  block_ = block;
}

// Compares addresses as integers, since the order of pointers into unrelated objects is
// unspecified. With 2-byte units, a text at 1000 of length 5 and a pointer at 1006 give 3; 1010,
// the terminator, still gives 5.
template <class Handle, class TextBlock>
ptrdiff_t ZuTextHandle<Handle, TextBlock>::OffsetInText(const Unit* text) const {
  if (!block_ || !text) return -1;
  auto begin = reinterpret_cast<uintptr_t>(block_->text);
  auto at = reinterpret_cast<uintptr_t>(text);
  if (at < begin || at > begin + sizeof(Unit) * static_cast<uintptr_t>(block_->length)) return -1;
  return static_cast<ptrdiff_t>((at - begin) / sizeof(Unit));
}
