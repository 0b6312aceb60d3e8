/*
 * Holds the element loops shared by the sequence types: converting, freeing and initialising
 * elements one by one. Derived types supply Bounds and ElementAddress, and where needed
 * DimensionCount, Lock and Unlock; the loops take the shape from these and walk it with a Cursor.
 * Types flagged as needing a lock are locked before the shape used by the loop is read and
 * unlocked after the last element. Conversion is all or nothing: when one element fails, those
 * already converted are freed again.
 */
#include "broker/zynsequence.h"

#include <cstring>

#include "foundation/zuclass.h"

ZynSequence::ZynSequence(ZuAtom* name, ZynType* representation, ZynType* element, uint8_t code)
    : ZynType(name, code), representation_(representation) {
  Link(representation);
  SetReferenced(element);
  if (representation)
    SetLayout(representation->Size(), representation->Alignment(), representation->CodeWord());
}

ZuClassDescriptor* ZynSequence::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynSequence", &ZynType::ClassDescriptor);
}

ZuClassDescriptor* ZynSequence::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynSequence::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynType::HandleLifecycle(event, kind, deletions);
  // The representation was linked by this class, so it is passed on here, and only if the base
  // class returned something to pass.
  if (passed != 0) PassOn(passed, representation_, ZynRefLink, deletions);
  return passed;
}

// No dimensions means no elements, not one, so the empty product is caught first. A negative
// extent counts as 0: extents 3 and 4 give 12, 3 and -1 give 0.
int64_t ZynSequence::Shape::Count() const {
  if (extents.empty()) return 0;
  int64_t count = 1;
  for (int32_t extent : extents) count *= extent < 0 ? 0 : extent;
  return count;
}

ZynSequence::Shape ZynSequence::ShapeOf(void* value) {
  Shape shape;
  // Types without the multi-dimension flag are not asked. A count of 0 gives an empty shape, as
  // for a missing safe array.
  const int32_t dims = HasTypeFlags(ZynTypeMultiDim) ? DimensionCount(value) : 1;
  if (dims <= 0) return shape;
  shape.extents.resize(static_cast<size_t>(dims));
  shape.lowers.resize(static_cast<size_t>(dims));
  Bounds(value, shape.extents.data(), shape.lowers.data());
  return shape;
}

// Splits the element number into indexes, first dimension fastest. With extents 3 and 4 and lower
// bounds 1 and 0, number 5 gives 5 % 3 = 2, so index 3, then 5 / 3 = 1, so index 1. The shape is
// kept by reference and must outlive the cursor.
ZynSequence::Cursor::Cursor(ZynSequence* sequence, void* value, const Shape& shape, int64_t first)
    : sequence_(sequence), value_(value), shape_(shape), index_(shape.extents.size()) {
  int64_t rest = first;
  for (size_t d = 0; d < index_.size(); ++d) {
    // An empty dimension is treated as 1 here to avoid dividing by zero.
    const int32_t extent = shape.extents[d] > 0 ? shape.extents[d] : 1;
    index_[d] = shape.lowers[d] + static_cast<int32_t>(rest % extent);
    rest /= extent;
  }
  if (!index_.empty()) address_ = static_cast<char*>(sequence->ElementAddress(value, index_.data()));
}

void ZynSequence::Cursor::Next() {
  // Counts like an odometer: a dimension that passes its last index goes back to its lower bound
  // and carries into the next one.
  for (size_t d = 0; d < index_.size(); ++d) {
    if (++index_[d] < shape_.lowers[d] + shape_.extents[d]) break;
    index_[d] = shape_.lowers[d];
  }
  // Checked types, and cursors without an address, look up each element anew. Otherwise one
  // element size is added, which requires elements lying next to each other with the first index
  // fastest.
  if (sequence_->HasTypeFlags(ZynTypeChecked) || !address_)
    address_ = static_cast<char*>(sequence_->ElementAddress(value_, index_.data()));
  else
    address_ += sequence_->Element()->Size();
}

int32_t ZynSequence::DimensionCount(void*) { return 1; }

int32_t ZynSequence::SetLength(void* value, int32_t count) {
  int32_t extent = 0;
  Bounds(value, &extent, nullptr);
  return count == extent ? 1 : 0;
}

int32_t ZynSequence::CanConvertFrom(ZynType* source, uint32_t flags) {
  source = ZynStripAliases(source);
  if (!source || source->Family() != ZynTypeSequence) return ZynOtherSourceAnswer(source);
  auto* from = static_cast<ZynSequence*>(source);
  const int32_t targetDims = HasTypeFlags(ZynTypeMultiDim) ? DimensionCount(nullptr) : 1;
  const int32_t sourceDims = from->HasTypeFlags(ZynTypeMultiDim) ? from->DimensionCount(nullptr) : 1;
  // A count of 0 means it depends on the value, so only two known and different counts rule the
  // conversion out.
  if (targetDims != 0 && sourceDims != 0 && targetDims != sourceDims) return ZynConvertNever;
  const bool fixed = HasTypeFlags(ZynTypeFixedBounds) && from->HasTypeFlags(ZynTypeFixedBounds);
  if (fixed) {
    const Shape mine = ShapeOf(nullptr);
    const Shape theirs = from->ShapeOf(nullptr);
    // Only extents are compared: [0..9] and [1..10] both have ten elements and match.
    if (mine.extents != theirs.extents) return ZynConvertNever;
  }
  ZynType* element = Element();
  const int32_t answer = element ? element->CanConvertFrom(from->Element(), flags) : 0;
  if (fixed) return answer;
  // Unless both shapes are fixed the extents are known only with the values, so even a perfect
  // element match gives no more than "depends".
  return answer != ZynConvertNever ? ZynConvertDepends : ZynConvertNever;
}

int32_t ZynSequence::ConvertFrom(ZynType* source, void* value, void* target, int32_t assign,
                                 uint32_t flags, intptr_t extra) {
  return ConvertElements(source, value, target, assign, flags, extra);
}

int32_t ZynSequence::ConvertElements(ZynType* source, void* value, void* target, int32_t assign,
                                     uint32_t flags, intptr_t extra) {
  ZynType* element = Element();
  // The old elements are freed before the new ones overwrite them. Since FreeValue is virtual and
  // may drop the whole container, ZynOleSafeArray frees first itself and passes assign as 0.
  if (assign && element && !element->IsFlat()) FreeValue(target, extra);
  ZynResolvedSource resolved(source, value, ZynTypeSequence, this, extra);
  if (!resolved.Present() || resolved.Type()->Family() != ZynTypeSequence || !element)
    return ZynConvertIncompatible;
  auto* from = static_cast<ZynSequence*>(resolved.Type());
  const Shape sourceShape = from->ShapeOf(resolved.Value());
  // Checked before the lock is taken, so this return has nothing to unlock.
  if (sourceShape.extents.size() != ShapeOf(target).extents.size()) return ZynConvertShapeMismatch;
  const bool locks = HasTypeFlags(ZynTypeNeedsLock);
  if (locks && !Lock(target)) return ZynConvertFailed;
  // Read again under the lock, so that the shape used by the loop cannot be changed by a resize
  // meanwhile.
  const Shape targetShape = ShapeOf(target);
  int32_t failure = 0;
  if (targetShape.extents != sourceShape.extents) {
    failure = ZynConvertShapeMismatch;
  } else {
    const int64_t count = targetShape.Count();
    Cursor to(this, target, targetShape, 0);
    Cursor at(from, resolved.Value(), sourceShape, 0);
    int64_t done = 0;
    for (; done < count; ++done, to.Next(), at.Next()) {
      failure = element->ConvertFrom(from->Element(), at.Address(), to.Address(), 0, flags, extra);
      if (failure) break;
    }
    if (failure) {
      // Frees only the elements that were completed: if element 2 fails, 0 and 1 are freed and the
      // failed one is left to its own type. This has to happen while the target is still locked.
      Cursor undo(this, target, targetShape, 0);
      for (int64_t k = 0; k < done; ++k, undo.Next()) element->FreeValue(undo.Address(), extra);
    }
  }
  if (locks) Unlock(target);
  return failure;
}

void ZynSequence::FreeValue(void* value, intptr_t extra) { FreeElementsFrom(value, 0, extra); }

void ZynSequence::FreeElementsFrom(void* value, int32_t index, intptr_t extra) {
  ZynType* element = Element();
  // Flat elements own nothing, so the lock and the walk are skipped altogether.
  if (!element || element->IsFlat()) return;
  const bool locks = HasTypeFlags(ZynTypeNeedsLock);
  if (locks && !Lock(value)) return;
  const Shape shape = ShapeOf(value);
  const int64_t count = shape.Count();
  Cursor at(this, value, shape, index);
  // The index is an element number from 0, whatever the lower bound: index 2 of 5 elements frees
  // 2, 3 and 4, and an index at or past the count frees nothing.
  for (int64_t k = index; k < count; ++k, at.Next()) element->FreeValue(at.Address(), extra);
  if (locks) Unlock(value);
}

// Unlike freeing, this also covers flat elements, since their memory needs a defined start value
// too.
void ZynSequence::InitElementsFrom(void* value, int32_t index) {
  ZynType* element = Element();
  if (!element) return;
  const bool locks = HasTypeFlags(ZynTypeNeedsLock);
  if (locks && !Lock(value)) return;
  const Shape shape = ShapeOf(value);
  const int64_t count = shape.Count();
  Cursor at(this, value, shape, index);
  for (int64_t k = index; k < count; ++k, at.Next()) {
    // Types that need more than zeroed memory say so by flag; for the rest all bytes zero is the
    // initial value.
    if (element->HasTypeFlags(ZynTypeNeedsInit))
      element->InitValue(at.Address());
    else
      std::memset(at.Address(), 0, static_cast<size_t>(element->Size()));
  }
  if (locks) Unlock(value);
}
