#pragma once
#include <cstdint>

#include "values/bivaluecell.h"

struct BiSymbol;

// The item lists that the dispatcher hands to the file routines: the record
// items of Get # and Put #, the items of Write #. Both are allocator blocks
// that the dispatcher frees after the call, and when the routine raises.

// One value of a record: its TypeCode (14 for a fixed-length String), its
// address and its size in bytes (the declared length of a fixed-length
// String; 0 for a Variant and a variable-length String).
struct RecordItem {
  int32_t typeCode;
  void* address;
  int32_t size;
};

// The count, then the items. An array descriptor is never an item: arrays
// add their elements, so a Get # writes only into element data.
struct RecordItemList {
  int32_t count;
  int32_t capacity;  // items the block has room for
  RecordItem* Items() { return reinterpret_cast<RecordItem*>(this + 1); }
};

// Appends the items of a value of the declared type: one for a Variant, a
// String or a number; a user Type's members in declaration order; an
// array's elements (none for a dynamic array without data). The list grows
// as needed; when it cannot, it is freed, *list is NULL and error 7 is
// raised. *list may start NULL.
void AppendRecordItems(const BiSymbol* symbol, void* address, RecordItemList** list);

// One item of Write #: its TypeCode cell, its value cell and, for a
// fixed-length String (TypeCode 14), the cell with its length (else NULL).
struct WriteItem {
  ValueCell* typeCode;
  ValueCell* value;
  ValueCell* length;
};
