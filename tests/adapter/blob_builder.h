/*
 * Builds array values byte by byte for tests that read array blobs. ReverseOrder and Elements
 * change the builder and return it, so calls chain, and Value then lays out a 100-byte header and
 * appends the collected element bytes. The tag given to the constructor picks the layout and byte
 * order of everything written. Element goes the other way and decodes one element from a finished
 * value.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Array blobs as the senders of each tag write them, for the tests: a BLOB
// value (its 32-bit length word, then the blob).
class BlobBuilder {
public:
  BlobBuilder(char tag, int16_t elementType, uint32_t elementSize,
              std::vector<std::pair<int32_t, int32_t>> bounds)
      : tag_(tag), elementType_(elementType), elementSize_(elementSize), bounds_(std::move(bounds)) {}

  // Bound pairs stored last dimension first.
  BlobBuilder& ReverseOrder() {
    reversed_ = true;
    return *this;
  }
  // Element values, each written in the tag's byte order.
  BlobBuilder& Elements(const std::vector<int64_t>& values) {
    // Only the low elementSize_ bytes are kept, so -2 with size 2 becomes FE FF, or FF FE for tag
    // 'A'. Repeated calls append.
    for (int64_t value : values) Put(&data_, static_cast<uint64_t>(value), elementSize_, tag_ == 'A');
    return *this;
  }

  std::string Value() const {
    std::string blob(100, '\0');
    std::memcpy(blob.data(), "!RVNblob!", 9);
    blob[9] = tag_;
    bool big = tag_ == 'A';
    uint32_t dimensions = static_cast<uint32_t>(bounds_.size());
    uint32_t dataSize = static_cast<uint32_t>(data_.size());
    // These header fields stay little-endian even for tag 'A'; only the fields from offset 40 on
    // follow the tag.
    if (tag_ == 'W') {
      Set(&blob, 12, elementSize_, 2, false);
      Set(&blob, 14, dataSize, 4, false);
    } else {
      blob[11] = static_cast<char>(dimensions);
      Set(&blob, 14, elementSize_, 2, false);
      Set(&blob, 18, dataSize, 4, false);
    }
    Set(&blob, 40, static_cast<uint16_t>(elementType_), 2, big);
    Set(&blob, 42, dimensions, 2, big);
    Set(&blob, 44, elementSize_, 4, big);
    Set(&blob, 48, dataSize, 4, big);
    blob[52] = reversed_ ? 'C' : 'B';
    for (size_t d = 0; d < bounds_.size(); ++d) {
      // With three dimensions reversed, d = 0, 1, 2 takes pairs 2, 1, 0.
      const auto& pair = bounds_[reversed_ ? bounds_.size() - 1 - d : d];
      // From offset 54 the header has room for eleven 4-byte pairs or five 8-byte pairs.
      if (tag_ == 'W') {
        Set(&blob, 54 + 4 * d, static_cast<uint16_t>(pair.first), 2, false);
        Set(&blob, 56 + 4 * d, static_cast<uint16_t>(pair.second), 2, false);
      } else {
        Set(&blob, 54 + 8 * d, static_cast<uint32_t>(pair.first), 4, big);
        Set(&blob, 58 + 8 * d, static_cast<uint32_t>(pair.second), 4, big);
      }
    }
    blob += data_;
    std::string value;
    // The length word leaves itself out: three 2-byte elements give 106.
    Put(&value, blob.size(), 4, false);
    return value + blob;
  }

  // The element at the index of a BLOB value, read in the tag's order.
  static int64_t Element(const char* value, size_t index, uint32_t size, bool big) {
    const auto* at = reinterpret_cast<const unsigned char*>(value + 4 + 100 + index * size);
    uint64_t result = 0;
    for (uint32_t i = 0; i < size; ++i)
      result |= static_cast<uint64_t>(at[i]) << (8 * (big ? size - 1 - i : i));
    // Sign extension: 0xFFFE of size 2 has bit 15 set, so the upper 48 bits are filled and the
    // result is -2. Size 8 is excluded because a shift by 64 is undefined.
    if (size < 8 && (result >> (8 * size - 1)) != 0) result |= ~0ull << (8 * size);
    return static_cast<int64_t>(result);
  }

private:
  static void Put(std::string* out, uint64_t value, uint32_t size, bool big) {
    for (uint32_t i = 0; i < size; ++i)
      out->push_back(static_cast<char>(value >> (8 * (big ? size - 1 - i : i))));
  }
  static void Set(std::string* out, size_t at, uint64_t value, uint32_t size, bool big) {
    std::string bytes;
    Put(&bytes, value, size, big);
    // Replacing size bytes by as many keeps all later offsets in place.
    out->replace(at, size, bytes);
  }

  char tag_;
  int16_t elementType_;
  uint32_t elementSize_;
  std::vector<std::pair<int32_t, int32_t>> bounds_;
  std::string data_;
  bool reversed_ = false;
};
