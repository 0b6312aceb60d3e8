/*
 * Zeroes the whole rounded buffer, which comes from the heap, 16-byte aligned, only when it
 * exceeds the space inside the object.
 */
#include "broker/zynforeign_buffer.h"

#include <cstring>
#include <new>

namespace {
constexpr std::align_val_t kAlignment{16};
}

ZynTemporaryBuffer::ZynTemporaryBuffer(size_t size) : data_(local_), size_(Rounded(size)) {
  if (size_ > kLocalBytes) data_ = static_cast<unsigned char*>(::operator new(size_, kAlignment));
  std::memset(data_, 0, size_);
}

ZynTemporaryBuffer::~ZynTemporaryBuffer() {
  if (data_ != local_) ::operator delete(data_, kAlignment);
}
