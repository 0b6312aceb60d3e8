/*
 * Translates between live array descriptors and the flat array blobs that carry them. On the way
 * in, ReadArrayBlob decodes the header by its tag, checks it against the blob's size and points a
 * descriptor at the blob's own bytes; ConvertArrayBlobElements then turns numeric elements to
 * native order in place. On the way out, PackArrayBlob copies a descriptor and its data into a new
 * little-endian record, and UnpackArrayBlob copies the elements of such a record back. A BlobArray
 * borrows the blob's memory, so the blob must outlive it.
 */
#include "adapter/arrayblob.h"

#include <algorithm>
#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "values/bistringvalue.h"

namespace {

// Positions in the blob.
constexpr size_t kTagAt = 9;
constexpr size_t kImageAt = 10;
constexpr size_t kElementTypeAt = 40;
constexpr size_t kDimensionsAt = 42;
constexpr size_t kElementSizeAt = 44;
constexpr size_t kDataSizeAt = 48;
constexpr size_t kBoundOrderAt = 52;
// Five pairs of 8 bytes end at 54 + 40 = 94, so the pairs of every allowed dimension count lie
// inside the 100-byte header.
constexpr size_t kBoundsAt = 54;
// Positions in the 28-byte descriptor image, and in the older image that
// tag "W" carries.
constexpr size_t kImageDimensions = 1;
constexpr size_t kImageElementSize = 4;
constexpr size_t kImageDataSize = 8;
constexpr size_t kImageSize = 28;
constexpr size_t kOldImageElementSize = 2;
constexpr size_t kOldImageDataSize = 4;
constexpr size_t kRecordLengthBytes = 4;

// Gathers the bytes one by one, so neither alignment nor the host's byte order matters. The bytes
// 01 02 give 0x0102 when big-endian and 0x0201 otherwise.
uint32_t Load(const char* at, size_t bytes, bool bigEndian) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  uint32_t value = 0;
  for (size_t i = 0; i < bytes; ++i) {
    size_t shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
    value |= static_cast<uint32_t>(b[i]) << shift;
  }
  return value;
}

// Writes little-endian order on every host; with a size of 2 the upper half of the value is
// dropped.
void Store(char* at, uint32_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) at[i] = static_cast<char>(value >> (8 * i));
}

// Clears the lowest bit, so that an odd type number counts as the even one below it: 497 becomes
// 496.
int16_t BaseType(int16_t type) { return static_cast<int16_t>(type & ~1); }

// The byte size of a numeric element type; 0 for the others.
size_t NumericSize(int16_t type) {
  switch (BaseType(type)) {
    case 480: return 8;
    case 496: return 4;
    case 500: return 2;
    default: return 0;
  }
}

void ReverseElements(char* data, size_t dataSize, int16_t type) {
  size_t size = NumericSize(type);
  if (size == 0) return;
  for (size_t at = 0; at + size <= dataSize; at += size) std::reverse(data + at, data + at + size);
}

}  // namespace

bool IsArrayBlob(const char* blob, size_t size) {
  return blob != nullptr && size >= sizeof kArrayBlobMagic &&
         std::memcmp(blob, kArrayBlobMagic, sizeof kArrayBlobMagic) == 0;
}

bool ReadArrayBlob(char* blob, size_t size, BlobArray* array) {
  if (!IsArrayBlob(blob, size) || size < kArrayBlobHeaderSize) return false;
  const char tag = blob[kTagAt];
  const bool big = tag == 'A';
  uint32_t dimensions = 0, elementSize = 0, dataSize = 0;
  if (tag == 'A' || tag == 'O') {
    dimensions = Load(blob + kDimensionsAt, 2, big);
    elementSize = Load(blob + kElementSizeAt, 4, big);
    dataSize = Load(blob + kDataSizeAt, 4, big);
  } else if (tag == 'W') {
    dimensions = Load(blob + kDimensionsAt, 2, false);
    elementSize = Load(blob + kImageAt + kOldImageElementSize, 2, false);
    dataSize = Load(blob + kImageAt + kOldImageDataSize, 4, false);
  } else {
    // Tag "N" and any tag not named above are read from the descriptor image, where the dimension
    // count is a single byte.
    dimensions = static_cast<unsigned char>(blob[kImageAt + kImageDimensions]);
    elementSize = Load(blob + kImageAt + kImageElementSize, 2, false);
    dataSize = Load(blob + kImageAt + kImageDataSize, 4, false);
  }
  const auto elementType = static_cast<int16_t>(Load(blob + kElementTypeAt, 2, big));
  if (dimensions < 1 || dimensions > kArrayBlobMaxDimensions || elementSize == 0 ||
      elementSize > UINT16_MAX)
    return false;
  if (NumericSize(elementType) != 0 && NumericSize(elementType) != elementSize) return false;
  // The subtraction cannot wrap, because the size was checked above to be at least the header's.
  if (dataSize > size - kArrayBlobHeaderSize) return false;

  std::vector<ArrayBound> bounds(dimensions);
  uint64_t elements = 1;
  for (uint32_t d = 0; d < dimensions; ++d) {
    if (tag == 'W') {
      const char* pair = blob + kBoundsAt + 4 * d;
      bounds[d].lower = static_cast<int16_t>(Load(pair, 2, false));
      bounds[d].count = static_cast<int32_t>(Load(pair + 2, 2, false));
    } else {
      const char* pair = blob + kBoundsAt + 8 * d;
      bounds[d].lower = static_cast<int32_t>(Load(pair, 4, big));
      bounds[d].count = static_cast<int32_t>(Load(pair + 4, 4, big));
    }
    if (bounds[d].count < 0) return false;
    elements *= static_cast<uint64_t>(bounds[d].count);
    // Capping at dataSize + 1 keeps the product within 64 bits and still makes the comparison
    // below fail. With a data size of 40 and counts of 1000 and 1000, elements is 41 after each
    // dimension. A later count of 0 still brings it to 0, which matches an empty data area.
    if (elements > dataSize) elements = static_cast<uint64_t>(dataSize) + 1;
  }
  if (elements * elementSize != dataSize) return false;
  if (blob[kBoundOrderAt] == 'C') std::reverse(bounds.begin(), bounds.end());

  // The caller's array is written only after the checks have passed, so a refusal leaves it
  // unchanged.
  array->bounds = std::move(bounds);
  array->blob = blob;
  array->tag = tag;
  array->elementType = elementType;
  array->descriptor = {};
  array->descriptor.flags = ArrayFlagBorrowedStorage;
  array->descriptor.dimensionCount = static_cast<uint8_t>(dimensions);
  array->descriptor.elementSize = static_cast<uint16_t>(elementSize);
  array->descriptor.dataSize = dataSize;
  array->descriptor.data = blob + kArrayBlobHeaderSize;
  // Points into this object's own vector: a copied BlobArray would still refer to the bounds of
  // the original.
  array->descriptor.bounds = array->bounds.data();
  return true;
}

void ConvertArrayBlobElements(const BlobArray& array) {
  if (array.tag != 'A') return;
  ReverseElements(static_cast<char*>(array.descriptor.data), array.descriptor.dataSize,
                  array.elementType);
}

char* PackArrayBlob(const ArrayDescriptor& descriptor, int16_t elementType, uint32_t* length) {
  const uint32_t dimensions = descriptor.dimensionCount;
  if (dimensions < 1 || dimensions > kArrayBlobMaxDimensions || descriptor.bounds == nullptr)
    return nullptr;
  // An array without data still gets a header, with a data size of 0.
  const uint32_t dataSize = descriptor.data != nullptr ? descriptor.dataSize : 0;
  // Summed in 64 bits: a record longer than a String can be is refused.
  const uint64_t size = uint64_t{kRecordLengthBytes + kArrayBlobHeaderSize} + dataSize;
  if (size > BiStringLengthMask) {
    RaiseError(kCannotAllocateString);
    return nullptr;
  }
  // Ten elements of 4 bytes give 4 + 100 + 40 = 144 here, and the length word then holds 140.
  const auto total = static_cast<uint32_t>(size);
  BiString record = AllocString(total);
  if (record.length == 0) return nullptr;  // the raise returned
  char* at = record.text;
  // The gaps between the header fields keep these zeros instead of old memory contents.
  std::memset(at, 0, total);
  Store(at, total - static_cast<uint32_t>(kRecordLengthBytes), 4);
  char* blob = at + kRecordLengthBytes;
  std::memcpy(blob, kArrayBlobMagic, sizeof kArrayBlobMagic);
  blob[kTagAt] = 'N';
  // The descriptor image, field by field; its pointer words stay 0.
  char* image = blob + kImageAt;
  image[0] = static_cast<char>(descriptor.flags);
  image[kImageDimensions] = static_cast<char>(dimensions);
  Store(image + kImageElementSize, descriptor.elementSize, 2);
  Store(image + kImageDataSize, dataSize, 4);
  static_assert(kImageAt + kImageSize <= kElementTypeAt);
  Store(blob + kElementTypeAt, static_cast<uint16_t>(elementType), 2);
  Store(blob + kDimensionsAt, dimensions, 2);
  Store(blob + kElementSizeAt, descriptor.elementSize, 4);
  Store(blob + kDataSizeAt, dataSize, 4);
  blob[kBoundOrderAt] = 'B';
  for (uint32_t d = 0; d < dimensions; ++d) {
    Store(blob + kBoundsAt + 8 * d, static_cast<uint32_t>(descriptor.bounds[d].lower), 4);
    Store(blob + kBoundsAt + 8 * d + 4, static_cast<uint32_t>(descriptor.bounds[d].count), 4);
  }
  if (dataSize > 0) std::memcpy(blob + kArrayBlobHeaderSize, descriptor.data, dataSize);
  *length = total;
  return at;
}

bool UnpackArrayBlob(const char* record, uint32_t length, ArrayDescriptor* descriptor) {
  if (record == nullptr || length < kRecordLengthBytes) return false;
  uint32_t declared = Load(record, 4, false);
  // Taking the smaller length keeps an overlarge length word from leading the copy past the end of
  // the record.
  size_t size = std::min<size_t>(declared, length - kRecordLengthBytes);
  // Works on a copy, because the conversion reverses bytes in place and the record is const.
  std::vector<char> blob(record + kRecordLengthBytes, record + kRecordLengthBytes + size);
  BlobArray array;
  if (!ReadArrayBlob(blob.data(), blob.size(), &array) ||
      array.descriptor.elementSize != descriptor->elementSize)
    return false;
  ConvertArrayBlobElements(array);
  size_t bytes = std::min<size_t>(array.descriptor.dataSize,
                                  descriptor->data != nullptr ? descriptor->dataSize : 0);
  if (bytes > 0) std::memcpy(descriptor->data, array.descriptor.data, bytes);
  return true;
}
