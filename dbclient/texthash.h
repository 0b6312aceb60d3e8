#pragma once
#include <cstdint>
#include <string_view>

// FNV-1a hashes of a text: stable across processes and builds, for names
// and versions that are stored (package names, program ids).

inline uint32_t TextHash32(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

inline uint64_t TextHash64(std::string_view text, uint64_t seed = 14695981039346656037ull) {
  uint64_t hash = seed;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}
