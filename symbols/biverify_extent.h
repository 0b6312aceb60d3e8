#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "symbols/bisym.h"

// The sizes the load-time check bounds member offsets by, taken from the
// symbol tables (the object table and the name tables) once per check: each
// module variable's storage block, and the largest value any variable, user
// Type or class instance holds, which bounds an offset into a value whose
// container the code does not name.
class ValueExtents {
public:
  ValueExtents();
  // The bytes of the storage block of that number; -1 when no variable of
  // the tables owns it.
  int64_t StorageBytes(int32_t storageNumber) const;
  // The module variable whose storage block has that number, or NULL.
  const BiSymbol* StorageVariable(int32_t storageNumber) const;
  int64_t LargestValue() const { return largest_; }
  // The classes of the tables, whose instances an object's address leads into.
  const std::vector<const BiSymbol*>& Classes() const { return classes_; }

private:
  void Take(const BiSymbol* symbol);

  struct Storage {
    int64_t bytes;
    const BiSymbol* variable;
  };
  std::unordered_map<int32_t, Storage> storage_;
  int64_t largest_ = 0;
  std::vector<const BiSymbol*> classes_;
};
