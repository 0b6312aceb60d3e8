/*
 * Derives the size, flags and element addresses of arrays whose bounds belong to the type, not to
 * the value. Construction and a change of element type both end in the same layout step, so the
 * size follows the current element. Addressing reads the same stored extents, with the first
 * dimension varying fastest.
 */
#include "broker/zynarray.h"

#include <algorithm>

#include "foundation/zuclass.h"

ZynArray::ZynArray(ZuAtom* name, ZynType* element, int32_t lower, int32_t extent)
    : ZynArray(name, element, 1, &lower, &extent) {}

// Copies both bound lists, so the caller's arrays need to last only for the call; a negative
// dimension count is taken as zero.
ZynArray::ZynArray(ZuAtom* name, ZynType* element, int32_t dimensions, const int32_t* lowers,
                   const int32_t* extents)
    : ZynSequence(name, nullptr, element),
      extents_(extents, extents + std::max(dimensions, 0)),
      lowers_(lowers, lowers + std::max(dimensions, 0)) {
  Layout();
}

ZuClassDescriptor* ZynArray::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynArray", &ZynSequence::ClassDescriptor);
}

ZuClassDescriptor* ZynArray::GetClassDescriptor() const { return ClassDescriptor(); }

void ZynArray::Layout() {
  ZynType* element = Element();
  // Extents 3 and 4 with an 8-byte element give 12 * 8 = 96 bytes; any zero extent makes the size
  // 0.
  int64_t count = 1;
  for (int32_t extent : extents_) count *= extent;
  uint16_t flags = ZynTypeFixedBounds;
  if (extents_.size() >= 2) flags |= ZynTypeMultiDim;
  if (element) flags |= element->TypeFlags() & (ZynTypeFlat | ZynTypeNeedsInit);
  SetTypeFlags(flags);
  const int32_t elementSize = element ? element->Size() : 0;
  SetLayout(static_cast<int32_t>(count * elementSize), element ? element->Alignment() : 1,
            ZynCodeAddress);
}

void ZynArray::SetElementType(ZynType* element) {
  SetReferenced(element);
  Layout();
}

int32_t ZynArray::Equals(ZynType* other) {
  if (!ZynType::Equals(other)) return 0;
  if (other == this) return 1;
  auto* array = static_cast<ZynArray*>(other);
  // Comparing the vectors covers the dimension count too, so a 2 by 3 array differs from one of 6
  // elements.
  return array->extents_ == extents_ && array->lowers_ == lowers_ ? 1 : 0;
}

void ZynArray::InitValue(void* value) {
  ZynType* element = Element();
  // Only elements that need their own initialisation are visited one by one; otherwise the base
  // handles the value as a whole.
  if (!element || !element->HasTypeFlags(ZynTypeNeedsInit)) {
    ZynType::InitValue(value);
    return;
  }
  const Shape shape = ShapeOf(value);
  const int64_t count = shape.Count();
  Cursor at(this, value, shape, 0);
  for (int64_t k = 0; k < count; ++k, at.Next()) element->InitValue(at.Address());
}

// The value is ignored, and either output may be null. The result is the first dimension's extent,
// or 0 without dimensions.
int32_t ZynArray::Bounds(void*, int32_t* extents, int32_t* lowers) {
  for (size_t d = 0; d < extents_.size(); ++d) {
    if (extents) extents[d] = extents_[d];
    if (lowers) lowers[d] = lowers_[d];
  }
  return extents_.empty() ? 0 : extents_[0];
}

void* ZynArray::ElementAddress(void* value, const int32_t* indexes) {
  ZynType* element = Element();
  if (!value || !element || extents_.empty()) return nullptr;
  const int64_t size = element->Size();
  if (extents_.size() == 1) return static_cast<char*>(value) + size * (indexes[0] - lowers_[0]);
  // With extents 3 and 4, lower bounds 0 and indexes {2, 1}, the offset is 2 * 1 + 1 * 3 = 5
  // elements.
  int64_t offset = 0;
  int64_t stride = 1;
  for (size_t d = 0; d < extents_.size(); ++d) {
    const int64_t at = int64_t{indexes[d]} - lowers_[d];
    if (at < 0 || at >= extents_[d]) return nullptr;
    offset += at * stride;
    stride *= extents_[d];
  }
  return static_cast<char*>(value) + offset * size;
}
