#include "symbols/biverify_extent.h"

#include <algorithm>

#include "symbols/bisym_objects.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"

// The symbols that hold an object number, and those of the name tables: a
// freshly compiled variable or class gets its number only when an image is
// written, and its code is checked before that.
ValueExtents::ValueExtents() {
  for (int32_t number = 1; number < ObjectTableCapacity(); ++number) {
    if (const BiSymbol* symbol = ObjectSymbol(number)) Take(symbol);
  }
  const NameTables& tables = SymbolNameTables();
  for (const auto* chains : {&tables.types, &tables.others}) {
    for (const BiSymbol* head : *chains) {
      for (const BiSymbol* symbol = head; symbol; symbol = symbol->next) {
        if (symbol->objectNumber == 0) Take(symbol);
      }
    }
  }
}

void ValueExtents::Take(const BiSymbol* symbol) {
  int64_t bytes = symbol->size;
  if (symbol->kind == kSymbolType && symbol->typeCode == kTypeObject) {
    bytes = symbol->kindWords.type.instanceSize;
    classes_.push_back(symbol);
  }
  if (symbol->kind == kSymbolVariable && HeldByDescriptor(symbol))
    bytes = kArrayDescriptorLayout.size;
  largest_ = std::max(largest_, bytes);
  if (symbol->kind != kSymbolVariable || symbol->storageClass > kStorageModule) return;
  const auto storage = static_cast<int32_t>(symbol->kindWords.variable.storageNumber);
  if (storage != 0 && symbol->kindWords.variable.storage) storage_[storage] = {bytes, symbol};
}

int64_t ValueExtents::StorageBytes(int32_t storageNumber) const {
  const auto found = storage_.find(storageNumber);
  return found == storage_.end() ? -1 : found->second.bytes;
}

const BiSymbol* ValueExtents::StorageVariable(int32_t storageNumber) const {
  const auto found = storage_.find(storageNumber);
  return found == storage_.end() ? nullptr : found->second.variable;
}
