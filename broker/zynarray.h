#pragma once
#include <cstdint>
#include <vector>

#include "broker/zynsequence.h"

// An array laid out in place: fixed extents and lower bounds per dimension,
// passed by address.
class ZynArray : public ZynSequence {
public:
  ZynArray(ZuAtom* name, ZynType* element, int32_t lower, int32_t extent);
  ZynArray(ZuAtom* name, ZynType* element, int32_t dimensions, const int32_t* lowers,
           const int32_t* extents);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Also the extents and lower bounds.
  int32_t Equals(ZynType* other) override;
  void InitValue(void* value) override;
  int32_t DimensionCount(void*) override { return static_cast<int32_t>(extents_.size()); }
  int32_t Bounds(void* value, int32_t* extents, int32_t* lowers) override;
  // One dimension: unchecked. Several: null for an index outside its
  // dimension.
  void* ElementAddress(void* value, const int32_t* indexes) override;

  // Replaces the element type and lays the array out again.
  void SetElementType(ZynType* element);

private:
  void Layout();

  std::vector<int32_t> extents_;
  std::vector<int32_t> lowers_;
};
