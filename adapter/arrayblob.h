#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/bistringcell.h"
#include "values/biarray.h"

// Array blobs: an array carried in a BLOB value. From the start of the BLOB
// data (after the BLOB's own 32-bit length): "!RVNblob!", a byte-order tag,
// the 28-byte image of the sender's array descriptor, the element SQL type,
// the dimension count, the element size, the data size, the bound order,
// the bound pairs, and from position 100 the element data. The tag says how
// the header was written: "N" and "O" in native (little-endian) order, "A"
// big-endian (header words, bounds and numeric elements), "W" with the
// older descriptor image and 16-bit bound pairs. Bound order "C" means the
// bound pairs stand last dimension first.

inline constexpr char kArrayBlobMagic[9] = {'!', 'R', 'V', 'N', 'b', 'l', 'o', 'b', '!'};
inline constexpr size_t kArrayBlobHeaderSize = 100;
inline constexpr int kArrayBlobMaxDimensions = 5;

// The live array that a procedure receives for an array blob: its
// descriptor and bounds are the adapter's, its data the blob's own bytes.
struct BlobArray {
  ArrayDescriptor descriptor{};
  std::vector<ArrayBound> bounds;
  char* blob = nullptr;  // the blob's first byte
  char tag = 'N';
  int16_t elementType = -1;
};

// Whether the BLOB data of the size starts as an array blob.
bool IsArrayBlob(const char* blob, size_t size);

// Reads the blob's header by its tag into a live array over the blob's data
// (the bound pairs in declaration order). False when the dimension count,
// element size, bounds or data size do not describe data that lies inside
// the blob.
bool ReadArrayBlob(char* blob, size_t size, BlobArray* array);

// The blob's elements between the sender's byte order and the native one
// (only tag "A" differs); the same call converts either way.
void ConvertArrayBlobElements(const BlobArray& array);

// A new record carrying the array (a 32-bit length word equal to the bytes
// that follow it, then the blob, tag "N", bound order "B"), in a String
// text buffer; NULL when the array has no bounds or more than five
// dimensions. Its byte length goes to *length.
char* PackArrayBlob(const ArrayDescriptor& descriptor, int16_t elementType, uint32_t* length);

// Copies the elements of the record (as PackArrayBlob made it, or as a
// procedure sent it back) into the array's data, as many as both hold.
// False when the record is not an array blob of the array's element size.
bool UnpackArrayBlob(const char* record, uint32_t length, ArrayDescriptor* descriptor);
