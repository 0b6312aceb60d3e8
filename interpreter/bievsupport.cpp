/*
 * Keeps values alive beyond the instruction that produced them, in records linked into lists, and
 * releases each by its type code. MakeTemporary swaps a value in a cell for the address of a copy
 * held by the current frame, trying the frame's number slots before it allocates a record. The
 * freeing routines later walk such a list from its front. The exit-on-End switch is separate
 * state, shared by the whole process.
 */
#include "interpreter/bievsupport.h"

#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"
#include "symbols/bivalue.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

namespace {

bool g_exitOnEnd = true;

void FreeTemporary(TemporaryRecord* record) {
  ValueCell& value = record->value;
  switch (record->typeCode) {
    case kTypeVariant:
      ClearVariant(&value.variant);
      break;
    case kTypeString:
      // Text that is neither owned nor marked temporary belongs to someone else and stays.
      if (record->ownedString || (value.string.length & BiStringTemporary))
        FreeString(value.string.text, value.string.length);
      break;
    case kTypeUserType: {
      UserTypeCell cell;
      std::memcpy(&cell, &value, sizeof cell);
      if (cell.type) ClearValue(cell.type, cell.block, cell.type);
      ZuFree(cell.block);
      break;
    }
    case kTypeObject:
      DropObjectUse(value.object);
      break;
    case kTypeArray: {
      auto* descriptor = static_cast<ArrayDescriptor*>(value.address);
      // Only the descriptor and its bounds go; the element storage is not freed here.
      if (descriptor && (descriptor->flags & ArrayFlagBorrowedStorage)) {
        ZuFree(descriptor->bounds);
        ZuFree(descriptor);
      }
      break;
    }
    default:
      break;
  }
  ZuFree(record);
}

}  // namespace

void FreeTemporaries(TemporaryRecord* list) {
  while (list) {
    TemporaryRecord* next = list->next;
    FreeTemporary(list);
    list = next;
  }
}

TemporaryRecord* FreeFirstTemporaries(TemporaryRecord* list, int32_t n) {
  for (; n > 0 && list; --n) {
    TemporaryRecord* next = list->next;
    FreeTemporary(list);
    list = next;
  }
  return list;
}

TemporaryRecord* AddTemporary(TemporaryRecord** list, int32_t typeCode) {
  auto* record = static_cast<TemporaryRecord*>(ZuCalloc(1, sizeof(TemporaryRecord)));
  if (!record) RaiseError(kInsufficientMemory);
  record->typeCode = typeCode;
  // Newest first, so FreeFirstTemporaries with n = 2 frees the two latest records.
  record->next = *list;
  *list = record;
  return record;
}

void MakeTemporary(ValueCell* cell, int32_t typeCode) {
  typeCode &= ~kTypeByRefTemp;
  // A user Type's or array's cell already starts with the address of its
  // storage, which has an owner of its own.
  if (typeCode == kTypeUserType || typeCode == kTypeArray) return;
  CallFrame* frame = CurrentFrame();
  if (MakeNumberTemporary(frame, cell, typeCode)) return;
  TemporaryRecord* record = AddTemporary(&frame->temporaries, typeCode);
  record->value = *cell;
  if (typeCode == kTypeString) {
    // The record owns whatever text its value holds when it goes, also one
    // a callee stored through the reference.
    if (!(cell->string.length & BiStringTemporary))
      record->value.string = CopyString(cell->string.text, cell->string.length);
    // The temporary bit would let a taker such as StoreString adopt the text; ownedString now
    // makes FreeTemporary free it.
    record->value.string.length &= BiStringLengthMask;
    record->ownedString = true;
  }
  // The address overwrites the start of the cell's value, so the copy into the record must come
  // first.
  cell->address = &record->value;
}

void DiscardCell(ValueCell* cell, int32_t typeCode) {
  if (typeCode == kTypeVariant) ClearVariant(&cell->variant);
  if (typeCode == kTypeString) FreeTemporaryString(cell->string.text, cell->string.length);
}

int32_t SetExitOnEnd(int32_t value) {
  // Read before the store: passing 0 while the switch is set returns 1.
  int32_t previous = g_exitOnEnd ? 1 : 0;
  if (value != -1) g_exitOnEnd = value != 0;
  return previous;
}
