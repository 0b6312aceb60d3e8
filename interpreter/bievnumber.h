#pragma once
#include <cstdint>
#include <cstring>

#include "values/typecodes.h"

// Copies a number of a plain number type (Integer, Long, Int32, Single,
// Double, Currency) by its own width. A value is most often read soon after
// an instruction wrote just its bytes; a copy of the whole 16-byte cell
// would wait for that narrow store to reach the cache, where a copy of the
// same width takes it straight from the store. False for another type.
inline bool CopyNumber(void* to, const void* from, int32_t typeCode) {
  // Long, the commonest, is tested first (a switch would search a tree).
  if (typeCode == kTypeLong) {
    std::memcpy(to, from, 4);
    return true;
  }
  switch (typeCode) {
    case kTypeInteger: std::memcpy(to, from, 2); return true;
    case kTypeInt32:
    case kTypeSingle: std::memcpy(to, from, 4); return true;
    case kTypeDouble:
    case kTypeCurrency: std::memcpy(to, from, 8); return true;
    default: return false;
  }
}
