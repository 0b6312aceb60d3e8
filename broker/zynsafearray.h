#pragma once
#include <cstdint>

#include "broker/zynsequence.h"

// An OLE safe array reached through the SAFEARRAY pointer that the value
// holds. Dimension i of the array is bound i of the descriptor.
class ZynOleSafeArray : public ZynSequence {
public:
  // The representation is the pointer-sized handle type.
  ZynOleSafeArray(ZuAtom* name, ZynType* element, ZynType* handle);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Makes (or reuses a static) array of the source's shape and converts
  // the elements into it.
  int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign, uint32_t flags,
                      intptr_t extra) override;
  void FreeValue(void* value, intptr_t extra) override;
  int32_t IsNull(void* value) override;
  int32_t DimensionCount(void* value) override;
  int32_t Bounds(void* value, int32_t* extents, int32_t* lowers) override;
  void* ElementAddress(void* value, const int32_t* indexes) override;
  // Resizes the first dimension, freeing the elements cut off first and
  // initialising new ones.
  int32_t SetLength(void* value, int32_t count) override;
  int32_t Lock(void* value) override;
  void Unlock(void* value) override;
};
