#pragma once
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
