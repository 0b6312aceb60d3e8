/*
 * Holds a block of bytes, either copied or taken over from the caller, until the destructor frees
 * it, and supplies the class descriptor.
 */
#include "symbols/zulbuffer.h"

#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuclass.h"
#include "foundation/zuerror.h"

namespace {

char* CopyOf(const char* data, uint32_t length) {
  auto* copy = static_cast<char*>(ZuMalloc(length));
  // A NULL from ZuMalloc is fatal even when length is 0.
  if (!copy) FatalError(kInsufficientMemory);
  // With length 0 data may be NULL, which memcpy must not be given.
  if (length) std::memcpy(copy, data, length);
  return copy;
}

}  // namespace

ZuLBuffer::ZuLBuffer(char* data, uint32_t length, bool copy)
    : data_(copy ? CopyOf(data, length) : data), length_(length) {}

ZuLBuffer::~ZuLBuffer() { ZuFree(data_); }

ZuClassDescriptor* ZuLBuffer::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZuLBuffer", &ZuObject::ClassDescriptor);
}

ZuClassDescriptor* ZuLBuffer::GetClassDescriptor() const { return ClassDescriptor(); }
