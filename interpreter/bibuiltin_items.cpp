/*
 * Flattens a declared value into a list of typed addresses by walking its symbol. User types and
 * arrays recurse down to single values, and each of those is appended to one growing block. The
 * items point into the caller's data, so that data must outlive the list.
 */
#include "interpreter/bibuiltin_items.h"

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/bivalue_parts.h"
#include "values/typecodes.h"

namespace {

constexpr int32_t kFirstCapacity = 8;

// Appends one item, doubling the block when it is full. False after the
// list was freed for want of memory (error 7 raised).
bool AppendItem(RecordItemList** list, int32_t typeCode, void* address, int32_t size) {
  RecordItemList* current = *list;
  if (!current || current->count == current->capacity) {
    // Capacity runs 8, 16, 32; 64-bit arithmetic lets the limits below be tested before anything
    // is narrowed.
    const int64_t capacity = current ? int64_t{current->capacity} * 2 : kFirstCapacity;
    const int64_t bytes = static_cast<int64_t>(sizeof(RecordItemList)) +
                          capacity * static_cast<int64_t>(sizeof(RecordItem));
    void* grown = capacity <= INT32_MAX && bytes <= UINT32_MAX
                      ? ZuReallocEx(current, static_cast<uint32_t>(bytes), 2)
                      : nullptr;
    if (!grown) {
      // The old block goes too, so the caller never sees a partial list.
      ZuFree(current);
      *list = nullptr;
      RaiseError(kInsufficientMemory);
      return false;
    }
    auto* block = static_cast<RecordItemList*>(grown);
    // A new block has no count yet; a grown one keeps its own.
    if (!current) block->count = 0;
    block->capacity = static_cast<int32_t>(capacity);
    *list = current = block;
  }
  current->Items()[current->count++] = {typeCode, address, size};
  return true;
}

bool AppendValue(const BiSymbol* symbol, void* address, RecordItemList** list) {
  switch (symbol->typeCode) {
    case kTypeVariant:
      return AppendItem(list, kTypeVariant, address, 0);
    case kTypeString:
      if (IsFixedLengthString(symbol)) return AppendItem(list, kTypeFixedString, address, symbol->size);
      return AppendItem(list, kTypeString, address, 0);
    case kTypeUserType:
      for (const BiSymbol* member = UserTypeMembers(symbol); member; member = member->sibling) {
        // Stop at once: the list is already freed, and another append would start a new one
        // lacking the earlier items.
        if (!AppendValue(member, MemberAddress(address, member), list)) return false;
      }
      return true;
    case kTypeArray: {
      const ElementRange elements = ArrayElements(symbol, address);
      for (size_t i = 0; i < elements.count; ++i) {
        if (!AppendValue(symbol->typeSymbol, elements.At(i), list)) return false;
      }
      return true;
    }
    default:
      return AppendItem(list, symbol->typeCode, address, symbol->size);
  }
}

}  // namespace

void AppendRecordItems(const BiSymbol* symbol, void* address, RecordItemList** list) {
  // The result is dropped; a null list can also mean that the value had no items.
  AppendValue(symbol, address, list);
}
