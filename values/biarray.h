#pragma once
#include <cstddef>
#include <cstdint>

// The descriptor of an array whose elements are not stored in place: the
// storage of a dynamic array variable, the element holder of ReDim and
// Erase. Elements lie one after the other from the start of the data block;
// the element count of the whole array is data size / element size.

struct BiSymbol;

// One entry of the bounds table per dimension, in declaration order.
struct ArrayBound {
  int32_t lower;
  int32_t count;  // element count: upper bound - lower bound + 1
};
static_assert(sizeof(ArrayBound) == 8);

// Bits of ArrayDescriptor::flags.
inline constexpr uint8_t ArrayFlagRegistryConstantData = 0x01;  // built over a registry constant
inline constexpr uint8_t ArrayFlagControlArray = 0x02;          // object references found by index
inline constexpr uint8_t ArrayFlagRegistryElements = 0x04;      // elements are registry objects
inline constexpr uint8_t ArrayFlagBorrowedStorage = 0x08;       // data belongs elsewhere

// The in-memory form keeps the fields of the 28-byte image in order, with
// the three pointers widened to 8 bytes.
struct ArrayDescriptor {
  uint8_t flags;
  uint8_t dimensionCount;  // 0 while the array has no bounds
  uint16_t unused2;
  uint16_t elementSize;
  uint16_t unused6;
  uint32_t dataSize;  // bytes: element count x element size
  uint32_t unused12;
  void* data;                   // NULL when there is none
  ArrayBound* bounds;           // dimensionCount entries, freed by the descriptor's owner
  const BiSymbol* elementType;  // the element type's declaration
};
static_assert(sizeof(ArrayDescriptor) == 40 && alignof(ArrayDescriptor) == 8);

// Allocates data size / element size zeroed elements and stores the block;
// returns it. An element size of 0 gives an empty block. Failure raises
// run-time error 7 and gives NULL, the descriptor unchanged.
void* AllocArrayData(ArrayDescriptor* descriptor);

// Moves the data to a block of the new size, keeping what fits and zeroing
// what is added, and stores the block and the size. A size beyond 32 bits or
// a failed allocation raises run-time error 7 and changes nothing.
void ResizeArrayData(ArrayDescriptor* descriptor, uint64_t newByteSize);

// The address of the element at a 0-based linear index; bounds are the
// caller's to check.
void* ArrayElementAddress(const ArrayDescriptor* descriptor, size_t index);

// Zeroes the data block.
void ClearArrayData(ArrayDescriptor* descriptor);

// Frees the data block, if any, and clears the pointer; size and bounds stay,
// so a second call does nothing.
void FreeArrayData(ArrayDescriptor* descriptor);

// The 28-byte little-endian image of a descriptor that crosses a boundary
// (array blobs): flags at 0, dimension count at 1, element size at 4, data
// size at 8, and the data, bounds and element-type words at 16, 20 and 24.
inline constexpr size_t ArrayDescriptorImageSize = 28;

// Writes every field in its place; the pointer words are written as 0.
void WriteArrayDescriptorImage(const ArrayDescriptor& descriptor,
                               uint8_t image[ArrayDescriptorImageSize]);

// Reads the fields back; the pointers come back NULL.
ArrayDescriptor ReadArrayDescriptorImage(const uint8_t image[ArrayDescriptorImageSize]);
