#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adapter/arrayblob.h"
#include "adapter/korvinel.h"
#include "adapter/spsql_internal.h"
#include "symbols/bisym.h"
#include "tests/adapter/blob_builder.h"
#include "values/bistringvalue.h"

namespace {

uint32_t Word(const char* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

TEST(ArrayBlob, PackWritesTheRecordFieldByFieldAndUnpackReadsTheAnswerBack) {
  int32_t elements[3] = {1, 2, 3};
  ArrayBound bound{1, 3};
  ArrayDescriptor array{};
  array.dimensionCount = 1;
  array.elementSize = 4;
  array.dataSize = sizeof elements;
  array.data = elements;
  array.bounds = &bound;
  BiString cell = TemporaryStringOf("old");
  cell.length &= BiStringLengthMask;
  spcparray(&cell, &array, 0, 496);
  ASSERT_EQ(cell.length, 100u + 4 + 12);
  // The length word counts the bytes after it, as readers take a BLOB.
  EXPECT_EQ(Word(cell.text), 100u + 12);
  const char* blob = cell.text + 4;
  EXPECT_EQ(std::string(blob, 10), "!RVNblob!N");
  // The descriptor image: its fields in the 28-byte form, pointer words 0.
  EXPECT_EQ(blob[11], 1);
  EXPECT_EQ(Word(blob + 18), 12u);
  EXPECT_EQ(std::string(blob + 26, 12), std::string(12, '\0'));
  EXPECT_EQ(blob[52], 'B');
  EXPECT_EQ(Word(blob + 54), 1u);
  EXPECT_EQ(Word(blob + 58), 3u);

  BlobArray read;
  ASSERT_TRUE(ReadArrayBlob(cell.text + 4, Word(cell.text), &read));
  EXPECT_EQ(read.descriptor.dataSize, 12u);
  EXPECT_EQ(read.bounds[0].lower, 1);
  EXPECT_EQ(read.bounds[0].count, 3);
  // The called procedure doubled the elements in the blob it got.
  for (int k = 0; k < 3; ++k) static_cast<int32_t*>(read.descriptor.data)[k] *= 2;
  spcparray(&cell, &array, 1, 496);
  EXPECT_EQ(elements[0], 2);
  EXPECT_EQ(elements[2], 6);
  // The String keeps the record: it is freed with the String.
  FreeString(cell.text, cell.length);
}

// An array whose record would not fit a String packs to nothing, also
// where the raise returns (outside a run) and where the size wraps 32 bits:
// nothing is written anywhere.
TEST(ArrayBlob, ARecordTooLongForAStringIsNotPacked) {
  int32_t element = 0;
  ArrayBound bound{0, 1};
  for (uint32_t dataSize : {0x7FFFFFF0u, 0xFFFFFF98u}) {
    ArrayDescriptor array{};
    array.dimensionCount = 1;
    array.elementSize = 4;
    array.dataSize = dataSize;
    array.data = &element;
    array.bounds = &bound;
    uint32_t length = 7;
    EXPECT_EQ(PackArrayBlob(array, 496, &length), nullptr) << dataSize;
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(SharedEmptyText()[0], '\0');
  }
}

TEST(ArrayBlob, EachTagIsReadByItsOwnLayout) {
  struct Case {
    const char* what;
    BlobBuilder blob;
    int32_t lower;
    int32_t count;
  };
  Case cases[] = {
      {"native", BlobBuilder('N', 500, 2, {{-2, 3}}).Elements({7, 8, 9}), -2, 3},
      {"native by header", BlobBuilder('O', 500, 2, {{-2, 3}}).Elements({7, 8, 9}), -2, 3},
      {"big-endian", BlobBuilder('A', 500, 2, {{-2, 3}}).Elements({7, 8, 9}), -2, 3},
      {"16-bit bounds", BlobBuilder('W', 500, 2, {{-2, 3}}).Elements({7, 8, 9}), -2, 3},
  };
  for (Case& c : cases) {
    std::string value = c.blob.Value();
    BlobArray array;
    ASSERT_TRUE(ReadArrayBlob(value.data() + 4, value.size() - 4, &array)) << c.what;
    ConvertArrayBlobElements(array);
    EXPECT_EQ(array.descriptor.elementSize, 2) << c.what;
    EXPECT_EQ(array.descriptor.dataSize, 6u) << c.what;
    EXPECT_EQ(array.bounds[0].lower, c.lower) << c.what;
    EXPECT_EQ(array.bounds[0].count, c.count) << c.what;
    EXPECT_EQ(static_cast<int16_t*>(array.descriptor.data)[1], 8) << c.what;
    EXPECT_EQ(array.descriptor.flags, ArrayFlagBorrowedStorage) << c.what;
  }
}

// The BLOB length of an array argument of a CALL: declared size or
// MAXARRAYSIZE, plus 104, summed in 64 bits and capped at the largest BLOB
// length; sums near the top of the 32-bit range must not wrap negative.
TEST(ArrayBlob, TheLengthOfAnArrayArgumentIsCappedAndNeverWraps) {
  struct Case {
    const char* what;
    int32_t declaredSize;  // 0: a dynamic array; -8: an array parameter
    const char* maxArraySize;  // nullptr: unset
    int32_t length;
  };
  const Case cases[] = {
      {"static array", 400, "9", 504},
      {"static array near the top", INT32_MAX - 50, nullptr, INT32_MAX},
      {"dynamic, setting unset", 0, nullptr, INT32_MAX},
      {"dynamic, setting given", 0, "1000", 1104},
      {"parameter, setting given", -8, "1000", 1104},
      {"dynamic, setting near the top", 0, "2147483600", INT32_MAX},
      {"dynamic, setting above 32 bits", 0, "99999999999", INT32_MAX},
      {"dynamic, setting beyond 64 bits", 0, "99999999999999999999999", INT32_MAX},
      {"dynamic, setting not a number", 0, "lots", INT32_MAX},
      {"dynamic, setting negative", 0, "-5", INT32_MAX},
  };
  for (const Case& c : cases) {
    BiSymbol array{};
    array.kind = kSymbolVariable;
    array.size = c.declaredSize < 0 ? -c.declaredSize : c.declaredSize;
    if (c.declaredSize == 0) array.flags = kFlagDynamicArray;
    if (c.declaredSize < 0) array.flags = kFlagByRef;
    if (c.maxArraySize)
      setenv("MAXARRAYSIZE", c.maxArraySize, 1);
    else
      unsetenv("MAXARRAYSIZE");
    EXPECT_EQ(spsql_internal::ArrayBlobLength(&array), c.length) << c.what;
  }
  unsetenv("MAXARRAYSIZE");
}

}  // namespace
