/*
 * Lists the declared values that start at an offset of a procedure's frame. The FrameSlots
 * constructor turns the declarations into byte ranges, and ValuesAt searches those that cover the
 * offset, going down into Types and arrays through CollectValues. One offset can yield several
 * values, since a Type and its first member can share a start; an offset in the middle of a plain
 * value yields none.
 */
#include "symbols/biverify_frame.h"

#include "symbols/bitypes.h"
#include "symbols/bivalue_parts.h"

namespace {

// Callers test HasStorageLayout first, so there is a layout to measure.
int64_t Footprint(const BiSymbol* symbol) { return StorageLayout(symbol).size; }

FrameValue ValueOf(const BiSymbol* declared) {
  int32_t valueType = declared->typeCode;
  if (valueType == kTypeString && IsFixedLengthString(declared)) valueType = kTypeFixedString;
  return {valueType, Footprint(declared), false, HeldByDescriptor(declared), declared};
}

// Adds the values of declared that start at that offset inside it. A
// symbol of a type that has no storage (a damaged image's) holds none.
void CollectValues(const BiSymbol* declared, int64_t offset, std::vector<FrameValue>& found) {
  if (!HasStorageLayout(declared)) return;
  if (offset == 0) found.push_back(ValueOf(declared));
  // The elements lie behind the descriptor, outside this storage, so no offset here can name one.
  if (HeldByDescriptor(declared)) return;
  if (declared->typeCode == kTypeUserType) {
    for (const BiSymbol* member = UserTypeMembers(declared); member; member = member->sibling) {
      // Offsets become relative on the way down: 12 with a member at 8 is searched as 4.
      const int64_t start = member->kindWords.typeMember.offset;
      if (HasStorageLayout(member) && offset >= start && offset < start + Footprint(member))
        CollectValues(member, offset - start, found);
    }
  } else if (declared->typeCode == kTypeArray) {
    const BiSymbol* element = declared->typeSymbol;
    // With 8-byte elements, 16 leaves 0 and names an element, while 20 leaves 4. The size test
    // prevents a division by zero.
    if (element && element->size > 0 && offset < declared->size)
      CollectValues(element, offset % element->size, found);
  }
}

}  // namespace

std::vector<FrameValue> DeclaredValuesAt(const BiSymbol* declared, int64_t offset) {
  std::vector<FrameValue> found;
  if (declared && offset >= 0) CollectValues(declared, offset, found);
  return found;
}

FrameSlots::FrameSlots(const BiSymbol* procedure) {
  if (!procedure || procedure->kind != kSymbolProcedure) return;
  const ProcedureWords& words = procedure->kindWords.procedure;
  bytes_ = words.frameSize;
  for (const BiSymbol* parameter = words.parameters; parameter; parameter = parameter->sibling)
    Add(parameter, parameter->kindWords.variable.offset, parameter->flags & kFlagByRef);
  for (const BiSymbol* local = words.locals; local; local = local->sibling) {
    if (local->kind == kSymbolVariable && local->storageClass == kStorageFrame)
      Add(local, local->kindWords.variable.offset, false);
  }
  // The procedure symbol itself declares the type of its result.
  if (procedure->typeCode != kTypeNone) Add(procedure, words.resultOffset, false);
}

void FrameSlots::Add(const BiSymbol* variable, int64_t offset, bool reference) {
  if (!HasStorageLayout(variable)) {
    complete_ = false;
    return;
  }
  const int64_t size = reference ? int64_t{kPointerLayout.size} : Footprint(variable);
  slots_.push_back({offset, size, variable, reference});
}

std::vector<FrameValue> FrameSlots::ValuesAt(int64_t offset) const {
  std::vector<FrameValue> found;
  for (const Slot& slot : slots_) {
    if (offset < slot.offset || offset >= slot.offset + slot.size) continue;
    if (slot.reference) {
      // The value lies behind the address, so there is no search for members inside this slot.
      if (offset == slot.offset) found.push_back({slot.variable->typeCode, slot.size, true, false, slot.variable});
      continue;
    }
    CollectValues(slot.variable, offset - slot.offset, found);
  }
  return found;
}
