/*
 * Places one member variable in a class's instance record by first fit. The search starts just
 * past the base-class references and moves up until the slot hits neither such a reference nor
 * another member; the class's alignment and size then follow from the slot found. It reads the
 * offsets that other members already hold, so the members must be placed one after another.
 */
#include "symbols/biclasslayout.h"

#include <algorithm>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/bibaseclass.h"
#include "symbols/bitypes.h"

namespace {

// Where a slot that does not fit is tried next.
constexpr int64_t kPlacementStep = 4;

// Ranges are half open, so neighbours may touch: 4 bytes at 4 and 4 bytes at 8 do not overlap,
// since 8 < 4 + 4 is false.
bool Overlaps(int64_t offset, int64_t size, int64_t otherOffset, int64_t otherSize) {
  return offset < otherOffset + otherSize && otherOffset < offset + size;
}

bool SlotIsFree(const BiSymbol* classSymbol, const BiSymbol* member, int64_t offset,
                int64_t size) {
  for (const BaseClassEntry* base = classSymbol->bases; base; base = base->next) {
    if (Overlaps(offset, size, base->offset, kPointerLayout.size)) return false;
  }
  for (const BiSymbol* other = classSymbol->kindWords.type.memberVariables; other;
       other = other->sibling) {
    // The member can already be on the class's list, where its own offset must not block it.
    if (other == member) continue;
    if (Overlaps(offset, size, other->kindWords.variable.offset, StorageLayout(other).size))
      return false;
  }
  return true;
}

int64_t BaseClassCount(const BiSymbol* classSymbol) {
  int64_t count = 0;
  for (const BaseClassEntry* base = classSymbol->bases; base; base = base->next) ++count;
  return count;
}

}  // namespace

void PlaceClassMember(BiSymbol* classSymbol, BiSymbol* member) {
  const TypeLayout slot = StorageLayout(member);
  int64_t offset = AlignUp(BaseClassCount(classSymbol) * kPointerLayout.size, slot.alignment);
  // With alignment 8 and offset 8 taken, the next try is 8 + 4 = 12, rounded up to 16.
  while (!SlotIsFree(classSymbol, member, offset, slot.size))
    offset = AlignUp(offset + kPlacementStep, slot.alignment);
  const int64_t end = offset + slot.size;
  if (end > INT32_MAX) {
    CompileError(kTypeTooLarge);
    return;
  }
  TypeWords& words = classSymbol->kindWords.type;
  member->kindWords.variable.offset = offset;
  words.alignment = std::max<intptr_t>(words.alignment, slot.alignment);
  // A member that filled a gap inside the record leaves the size as it is.
  if (end <= words.instanceSize) return;
  const int64_t size = AlignUp(end, static_cast<int32_t>(words.alignment));
  if (size > INT32_MAX) {
    CompileError(kTypeTooLarge);
    return;
  }
  words.instanceSize = size;
}
