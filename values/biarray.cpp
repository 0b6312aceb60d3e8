/*
 * Manages the storage behind an array descriptor and converts the descriptor to and from a fixed
 * byte image. The caller fills in the element size and data size before AllocArrayData; after that
 * ResizeArrayData keeps the data pointer and size in step. A failed allocation raises an error and
 * leaves the descriptor as it was. The image holds the fields but not the data pointer.
 */
#include "values/biarray.h"

#include <cstring>

#include "foundation/zualloc.h"
#include "foundation/zuerror.h"

namespace {

// Run-time callers report a failed allocation themselves.
constexpr int32_t QuietAllocation = 2;
constexpr int32_t InsufficientMemory = 7;

// Writes the lowest byte first whatever the machine's own order: 0x1234 in two bytes becomes 34
// 12. Higher bytes that do not fit are dropped.
void StoreLittleEndian(uint8_t* at, uint32_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The result has 32 bits, so byteCount may be at most 4.
uint32_t LoadLittleEndian(const uint8_t* at, int byteCount) {
  uint32_t value = 0;
  for (int i = 0; i < byteCount; ++i) value |= uint32_t{at[i]} << (8 * i);
  return value;
}

}  // namespace

void* AllocArrayData(ArrayDescriptor* descriptor) {
  const uint32_t elementSize = descriptor->elementSize;
  // An element size of zero gives a count of zero instead of a division by zero.
  const uint32_t count = elementSize ? descriptor->dataSize / elementSize : 0;
  void* data = ZuCallocEx(count, elementSize, QuietAllocation);
  if (!data) {
    RaiseError(InsufficientMemory);
    return nullptr;
  }
  descriptor->data = data;
  return data;
}

void ResizeArrayData(ArrayDescriptor* descriptor, uint64_t newByteSize) {
  // The size arrives in 64 bits so that a request too big for the 32-bit field is caught here and
  // not cut short.
  if (newByteSize > UINT32_MAX) {
    RaiseError(InsufficientMemory);
    return;
  }
  const auto newSize = static_cast<uint32_t>(newByteSize);
  // Without a block the old size counts as 0, whatever dataSize says, so the whole new block gets
  // zeroed.
  const uint32_t oldSize = descriptor->data ? descriptor->dataSize : 0;
  // The result stays in a local until it is checked, so a failure does not lose the old block.
  auto* data = static_cast<uint8_t*>(ZuReallocEx(descriptor->data, newSize, QuietAllocation));
  if (!data) {
    RaiseError(InsufficientMemory);
    return;
  }
  // Only the added tail is cleared: growing from 8 to 12 bytes zeroes bytes 8 to 11.
  if (newSize > oldSize) std::memset(data + oldSize, 0, newSize - oldSize);
  descriptor->data = data;
  descriptor->dataSize = newSize;
}

// The index is not checked, so the caller must keep it within the array. With 8-byte elements,
// index 3 is 24 bytes in.
void* ArrayElementAddress(const ArrayDescriptor* descriptor, size_t index) {
  return static_cast<uint8_t*>(descriptor->data) + index * descriptor->elementSize;
}

void ClearArrayData(ArrayDescriptor* descriptor) {
  if (descriptor->data) std::memset(descriptor->data, 0, descriptor->dataSize);
}

void FreeArrayData(ArrayDescriptor* descriptor) {
  ZuFree(descriptor->data);
  // The null pointer makes ClearArrayData do nothing and a later resize start afresh. The data
  // size is kept, so AllocArrayData can still use it.
  descriptor->data = nullptr;
}

void WriteArrayDescriptorImage(const ArrayDescriptor& descriptor,
                               uint8_t image[ArrayDescriptorImageSize]) {
  // Clears the whole image first, so no byte depends on what the buffer held before.
  std::memset(image, 0, ArrayDescriptorImageSize);
  image[0] = descriptor.flags;
  image[1] = descriptor.dimensionCount;
  StoreLittleEndian(image + 2, descriptor.unused2, 2);
  StoreLittleEndian(image + 4, descriptor.elementSize, 2);
  StoreLittleEndian(image + 6, descriptor.unused6, 2);
  StoreLittleEndian(image + 8, descriptor.dataSize, 4);
  StoreLittleEndian(image + 12, descriptor.unused12, 4);
}

// Reads the fields at the same offsets the writer uses, so the two must change together. The data
// has to be allocated or attached separately.
ArrayDescriptor ReadArrayDescriptorImage(const uint8_t image[ArrayDescriptorImageSize]) {
  ArrayDescriptor descriptor{};
  descriptor.flags = image[0];
  descriptor.dimensionCount = image[1];
  descriptor.unused2 = static_cast<uint16_t>(LoadLittleEndian(image + 2, 2));
  descriptor.elementSize = static_cast<uint16_t>(LoadLittleEndian(image + 4, 2));
  descriptor.unused6 = static_cast<uint16_t>(LoadLittleEndian(image + 6, 2));
  descriptor.dataSize = LoadLittleEndian(image + 8, 4);
  descriptor.unused12 = LoadLittleEndian(image + 12, 4);
  return descriptor;
}
