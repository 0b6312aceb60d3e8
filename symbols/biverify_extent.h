#pragma once
#include <cstdint>
#include <unordered_map>

// The sizes the load-time check bounds member offsets by, taken from the
// symbol tables once per check: each module variable's storage block, and
// the largest value any variable, user Type or class instance holds, which
// bounds an offset into a value whose container the code does not name.
class ValueExtents {
public:
  ValueExtents();
  // The bytes of the storage block of that number; -1 when no variable of
  // the tables owns it.
  int64_t StorageBytes(int32_t storageNumber) const;
  int64_t LargestValue() const { return largest_; }

private:
  std::unordered_map<int32_t, int64_t> storage_;
  int64_t largest_ = 0;
};
