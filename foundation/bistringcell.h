#pragma once
#include <cstdint>

// The String value of the evaluator: a text pointer and a length word whose
// bits 0 to 30 are the length in bytes; bit 31 marks a temporary, a text the
// receiver owns and frees. The last word is always 0.
struct BiString {
  char* text;
  uint32_t length;
  uint32_t zero;
};
static_assert(sizeof(BiString) == 16);

inline constexpr uint32_t BiStringTemporary = 0x80000000u;
inline constexpr uint32_t BiStringLengthMask = 0x7FFFFFFFu;
