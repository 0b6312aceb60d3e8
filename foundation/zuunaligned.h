#pragma once
#include <cstdint>
#include <cstring>

// Values read from and written to memory that need not be aligned for
// their type (value cells, argument blocks, records of other layouts).
template <typename T>
T ReadUnaligned(const void* source) {
  T value;
  std::memcpy(&value, source, sizeof value);
  return value;
}

template <typename T>
void WriteUnaligned(void* target, T value) {
  std::memcpy(target, &value, sizeof value);
}

// Little-endian fields of file formats, read and written byte by byte.
inline uint16_t ReadLittleU16(const void* source) {
  const auto* p = static_cast<const unsigned char*>(source);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t ReadLittleU32(const void* source) {
  const auto* p = static_cast<const unsigned char*>(source);
  return ReadLittleU16(p) | static_cast<uint32_t>(ReadLittleU16(p + 2)) << 16;
}
inline void WriteLittleU16(void* target, uint16_t value) {
  auto* p = static_cast<unsigned char*>(target);
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
}
inline void WriteLittleU32(void* target, uint32_t value) {
  auto* p = static_cast<unsigned char*>(target);
  WriteLittleU16(p, static_cast<uint16_t>(value));
  WriteLittleU16(p + 2, static_cast<uint16_t>(value >> 16));
}
