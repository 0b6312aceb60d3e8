/*
 * Checks how the data block of an ArrayDescriptor is allocated, addressed, cleared, resized and
 * freed, and how a descriptor is turned into a byte image and back. The block tests build a
 * descriptor with DescriptorOf, let AllocArrayData or ResizeArrayData fill its data pointer, and
 * release the block with FreeArrayData. RaisedError turns a thrown run-time error into a number,
 * so a failed call can be followed by checks on the descriptor it left behind. The image test
 * needs no block and runs without the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/zualloc.h"
#include "foundation/zuexcept.h"
#include "tests/foundation/throwing_raise.h"
#include "values/biarray.h"

namespace {

// Runs each test in run mode with run-time errors thrown as exceptions.
class ArrayDataTest : public ::testing::Test {
protected:
  // Takes a plain function pointer, so the lambdas passed in cannot capture; the descriptor
  // travels as an argument instead. 0 means that nothing was thrown.
  static int32_t RaisedError(void (*call)(ArrayDescriptor*), ArrayDescriptor* descriptor) {
    try {
      call(descriptor);
    } catch (const ZuRunTimeErrorThrow& error) {
      return error.number;
    }
    return 0;
  }

private:
  ThrowingRaise raise_;
};

// The remaining members are zero, so data starts as null and no block is owned until an
// allocation.
ArrayDescriptor DescriptorOf(uint16_t elementSize, uint32_t dataSize) {
  ArrayDescriptor descriptor{};
  descriptor.elementSize = elementSize;
  descriptor.dataSize = dataSize;
  return descriptor;
}

bool AllBytesAre(const void* data, size_t size, uint8_t value) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != value) return false;
  }
  return true;
}

TEST_F(ArrayDataTest, AllocatesZeroedElementsAndAddressesThem) {
  ArrayDescriptor descriptor = DescriptorOf(8, 5 * 8);
  void* data = AllocArrayData(&descriptor);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(descriptor.data, data);
  EXPECT_TRUE(AllBytesAre(data, descriptor.dataSize, 0));
  EXPECT_EQ(ArrayElementAddress(&descriptor, 0), data);
  // Element 4 of 8 bytes starts at 4 * 8 = 32, the last element of the 40-byte block.
  EXPECT_EQ(ArrayElementAddress(&descriptor, 4), static_cast<uint8_t*>(data) + 32);
  FreeArrayData(&descriptor);
}

TEST_F(ArrayDataTest, ZeroElementSizeGivesAnEmptyBlock) {
  ArrayDescriptor descriptor = DescriptorOf(0, 16);
  ASSERT_NE(AllocArrayData(&descriptor), nullptr);
  FreeArrayData(&descriptor);
  EXPECT_EQ(descriptor.data, nullptr);
}

TEST_F(ArrayDataTest, ClearZeroesTheWholeBlock) {
  ArrayDescriptor descriptor = DescriptorOf(2, 12);
  AllocArrayData(&descriptor);
  // Allocation already gives zeros, so the block is dirtied first; otherwise the check would pass
  // even if clearing did nothing.
  std::memset(descriptor.data, 0xAB, descriptor.dataSize);
  ClearArrayData(&descriptor);
  EXPECT_TRUE(AllBytesAre(descriptor.data, 12, 0));
  FreeArrayData(&descriptor);
}

TEST_F(ArrayDataTest, GrowingKeepsTheDataAndZeroesTheAddedBytes) {
  ArrayDescriptor descriptor = DescriptorOf(4, 8);
  AllocArrayData(&descriptor);
  std::memset(descriptor.data, 0x5A, 8);
  ResizeArrayData(&descriptor, 16);
  EXPECT_EQ(descriptor.dataSize, 16u);
  EXPECT_TRUE(AllBytesAre(descriptor.data, 8, 0x5A));
  EXPECT_TRUE(AllBytesAre(static_cast<uint8_t*>(descriptor.data) + 8, 8, 0));
  FreeArrayData(&descriptor);
}

TEST_F(ArrayDataTest, ShrinkingKeepsTheFirstBytes) {
  ArrayDescriptor descriptor = DescriptorOf(4, 16);
  AllocArrayData(&descriptor);
  std::memset(descriptor.data, 0x33, 16);
  ResizeArrayData(&descriptor, 8);
  EXPECT_EQ(descriptor.dataSize, 8u);
  EXPECT_TRUE(AllBytesAre(descriptor.data, 8, 0x33));
  FreeArrayData(&descriptor);
}

TEST_F(ArrayDataTest, ResizingWithoutDataZeroesTheWholeNewBlock) {
  // After Erase the size stays but the block is gone: nothing to keep.
  ArrayDescriptor descriptor = DescriptorOf(4, 8);
  // dataSize says 8 while data is null. All 12 bytes must be zero, not just the 4 beyond the old
  // size.
  ResizeArrayData(&descriptor, 12);
  ASSERT_NE(descriptor.data, nullptr);
  EXPECT_TRUE(AllBytesAre(descriptor.data, 12, 0));
  FreeArrayData(&descriptor);
}

TEST_F(ArrayDataTest, SizeBeyondThirtyTwoBitsIsInsufficientMemory) {
  ArrayDescriptor descriptor = DescriptorOf(4, 8);
  AllocArrayData(&descriptor);
  void* data = descriptor.data;
  // Cut to 32 bits, this size would be 8, the present size, and the call would seem to succeed. It
  // must raise error 7 and leave both pointer and size as they were, so the old block can still be
  // freed.
  EXPECT_EQ(RaisedError([](ArrayDescriptor* d) { ResizeArrayData(d, (uint64_t{1} << 32) + 8); },
                        &descriptor),
            7);
  EXPECT_EQ(descriptor.data, data);
  EXPECT_EQ(descriptor.dataSize, 8u);
  FreeArrayData(&descriptor);
}

TEST_F(ArrayDataTest, FailedAllocationIsInsufficientMemory) {
  // 65535-byte elements: the block would not fit the allocator's 32 bits.
  ArrayDescriptor descriptor = DescriptorOf(0xFFFF, UINT32_MAX);
  EXPECT_EQ(RaisedError([](ArrayDescriptor* d) { AllocArrayData(d); }, &descriptor), 7);
  EXPECT_EQ(descriptor.data, nullptr);
}

TEST_F(ArrayDataTest, FreeingTwiceFreesOnce) {
  ArrayDescriptor descriptor = DescriptorOf(2, 4);
  // Counted before the allocation, so an equal count at the end shows that the block was released.
  // The first free sets data to null but keeps dataSize, and the second finds nothing to release.
  const int64_t before = ZuLiveBlockCount();
  AllocArrayData(&descriptor);
  FreeArrayData(&descriptor);
  FreeArrayData(&descriptor);
  EXPECT_EQ(descriptor.data, nullptr);
  EXPECT_EQ(descriptor.dataSize, 4u);
  EXPECT_EQ(ZuLiveBlockCount(), before);
}

TEST(ArrayDescriptorImage, FieldsStandAtTheirPositionsWithPointerWordsZero) {
  ArrayDescriptor descriptor{};
  descriptor.flags = 0x04;
  descriptor.dimensionCount = 2;
  descriptor.unused2 = 0x1122;
  descriptor.elementSize = 0x0210;
  descriptor.unused6 = 0x3344;
  descriptor.dataSize = 0x01020304;
  descriptor.unused12 = 0x55667788;
  ArrayBound bounds[2] = {{3, 3}, {0, 4}};
  // The three pointers are set to non-null addresses so that the zeros expected in the image must
  // come from the writer, not from empty members.
  descriptor.data = &descriptor;
  descriptor.bounds = bounds;
  descriptor.elementType = reinterpret_cast<const BiSymbol*>(&bounds);

  uint8_t image[ArrayDescriptorImageSize];
  // The filler makes a byte that the writer skips show up as 0xEE in the comparison.
  std::memset(image, 0xEE, sizeof image);
  WriteArrayDescriptorImage(descriptor, image);
  // Numbers are stored low byte first: dataSize 0x01020304 stands at offset 8 as 04 03 02 01. The
  // twelve zero bytes from offset 16 take the place of the pointers.
  const uint8_t expected[ArrayDescriptorImageSize] = {
      0x04, 0x02, 0x22, 0x11, 0x10, 0x02, 0x44, 0x33, 0x04, 0x03, 0x02, 0x01, 0x88, 0x77,
      0x66, 0x55, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
  EXPECT_EQ(std::memcmp(image, expected, sizeof image), 0);

  ArrayDescriptor back = ReadArrayDescriptorImage(image);
  EXPECT_EQ(back.flags, descriptor.flags);
  EXPECT_EQ(back.dimensionCount, descriptor.dimensionCount);
  EXPECT_EQ(back.unused2, descriptor.unused2);
  EXPECT_EQ(back.elementSize, descriptor.elementSize);
  EXPECT_EQ(back.unused6, descriptor.unused6);
  EXPECT_EQ(back.dataSize, descriptor.dataSize);
  EXPECT_EQ(back.unused12, descriptor.unused12);
  EXPECT_EQ(back.data, nullptr);
  EXPECT_EQ(back.bounds, nullptr);
  EXPECT_EQ(back.elementType, nullptr);

  uint8_t again[ArrayDescriptorImageSize];
  WriteArrayDescriptorImage(back, again);
  EXPECT_EQ(std::memcmp(image, again, sizeof image), 0);
}

}  // namespace
