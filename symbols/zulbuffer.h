#pragma once
#include <cstdint>

#include "foundation/zuobject.h"

// One byte buffer of a module or program image: the bytes of one chunk of
// the chunk stream. The buffer owns its bytes, a ZuMalloc block.
class ZuLBuffer : public ZuObject {
public:
  // With copy, the buffer holds a ZuMalloc copy of the bytes (fatal error 7
  // when memory runs out); without, it takes over the given block, which
  // must come from ZuMalloc (or be NULL with length 0).
  ZuLBuffer(char* data, uint32_t length, bool copy);
  // Frees the bytes.
  ~ZuLBuffer() override;

  // "ZuLBuffer", parent "ZuObject".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  char* Data() const { return data_; }
  uint32_t Length() const { return length_; }

private:
  char* data_;
  uint32_t length_;
};
