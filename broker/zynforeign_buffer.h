#pragma once
#include <cstddef>

// A zeroed temporary buffer for the values of one native call: its size is
// a multiple of 8 bytes and its start 16-byte aligned, so any value the
// call passes fits its alignment. Small buffers live inside the object.
class ZynTemporaryBuffer {
public:
  explicit ZynTemporaryBuffer(size_t size);
  ~ZynTemporaryBuffer();
  ZynTemporaryBuffer(const ZynTemporaryBuffer&) = delete;
  ZynTemporaryBuffer& operator=(const ZynTemporaryBuffer&) = delete;

  unsigned char* Data() { return data_; }
  size_t Size() const { return size_; }

  // The size rounded up to the buffer's granule of 8 bytes.
  static constexpr size_t Rounded(size_t size) { return (size + 7) & ~static_cast<size_t>(7); }

private:
  static constexpr size_t kLocalBytes = 256;
  alignas(16) unsigned char local_[kLocalBytes];
  unsigned char* data_;
  size_t size_;
};
