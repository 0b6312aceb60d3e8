/*
 * Decides whether calls of a procedure may skip the general entry work, and caches the answer on
 * its code block. ChooseRoad tests the declaration and the block's header, falling back to the
 * general road at the first thing the short one cannot handle. For a short road it also stores the
 * frame room and any run of reference parameters on the block. ProcedureEntryRoad adds the
 * number-result mark to the cached byte and strips it from what it returns.
 */
#include "interpreter/bientryroad.h"

#include <cstddef>

#include "interpreter/bievprim.h"
#include "interpreter/biframestack.h"
#include "symbols/biclass.h"
#include "symbols/bitypes.h"
#include "symbols/codeblock.h"
#include "symbols/opcodes.h"
#include "values/bivaluecell.h"

namespace {

// A value whose going needs nothing beyond its bytes.
bool PlainNumber(int32_t typeCode) {
  switch (typeCode) {
    case kTypeInteger:
    case kTypeInt32:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency: return true;
    default: return false;
  }
}

// Int32 is a plain number but no short result, so a function returning it takes the general road.
bool ShortResult(int32_t typeCode) {
  return typeCode == kTypeNone || typeCode == kTypeString || typeCode == kTypeVariant ||
         (PlainNumber(typeCode) && typeCode != kTypeInt32);
}

// A number result whose slot has 8 bytes of the locals block from its start.
bool MovedNumberResult(int32_t typeCode, int64_t resultOffset, int64_t frameSize) {
  // The return moves 8 bytes even for a 2-byte Integer, so a result at offset 4 needs an aligned
  // block of at least 12 bytes.
  return PlainNumber(typeCode) && typeCode != kTypeInt32 &&
         resultOffset + 8 <= static_cast<int64_t>(framestack::Aligned(static_cast<uint64_t>(frameSize)));
}

bool SlotFits(int64_t offset, int64_t size, int64_t frameSize) {
  return offset >= 0 && size >= 0 && offset + size <= frameSize;
}

EntryRoad ChooseRoad(const BiSymbol* procedure, CodeBlock* code) {
  const ProcedureWords& words = procedure->kindWords.procedure;
  const int64_t frameSize = words.frameSize;
  if (IsClassSymbol(procedure->parent) || frameSize < 0 || frameSize > INT32_MAX) return kRoadGeneral;
  // The short road enters behind the header, and finds the handlers of
  // the block in its table: a breakpoint over the header, or a block
  // without a table, takes the general road.
  if (!code->code || code->wordCount < 3 || code->code[0] != kOpProcedureEntry ||
      code->code[2] != procedure->objectNumber || !PrepareDispatch(code) || !code->dispatchWords)
    return kRoadGeneral;
  const int32_t result = procedure->typeCode;
  if (!ShortResult(result)) return kRoadGeneral;
  if (result != kTypeNone && !SlotFits(words.resultOffset, BuiltinTypeLayout(result).size, frameSize))
    return kRoadGeneral;
  bool clearing = false;
  int64_t count = 0;
  const int64_t firstOffset = words.parameters ? words.parameters->kindWords.variable.offset : 0;
  bool referenceRun = true;
  for (const BiSymbol* p = words.parameters; p; p = p->sibling, ++count) {
    const bool byReference = p->flags & kFlagByRef;
    const int64_t offset = p->kindWords.variable.offset;
    // A by-reference slot holds a pointer, whatever the size of the type it points to.
    const int64_t size = byReference ? static_cast<int64_t>(sizeof(void*)) : p->size;
    // An argument arrives in one ValueCell, so a slot larger than a cell cannot be filled from it.
    if (p->typeCode == kTypeObject || !SlotFits(offset, size, frameSize) ||
        static_cast<size_t>(size) > sizeof(ValueCell))
      return kRoadGeneral;
    // By-value Strings and Variants belong to the frame and need clearing at return; a
    // by-reference one stays the caller's.
    if (!byReference && p->storageClass == kStorageFrame && !PlainNumber(p->typeCode)) clearing = true;
    // The run holds while all parameters are pointers in adjacent slots: with 8-byte pointers,
    // offsets 16, 24, 32 keep it and 16, 24, 40 end it.
    if (!byReference || offset != firstOffset + count * static_cast<int64_t>(sizeof(void*))) referenceRun = false;
  }
  if (count != words.parameterCount) return kRoadGeneral;
  // Stored as offset plus one so that 0 can mean no run: a run starting at offset 16 is kept as
  // 17. No rejection follows this point, so only short-road blocks get these two fields here.
  code->referenceRun = referenceRun && count > 0 ? static_cast<int32_t>(firstOffset) + 1 : 0;
  // Every frame of the road has a locals block, if only an empty one.
  code->frameRoom = static_cast<uint32_t>(framestack::FrameRoom(frameSize > 0 ? static_cast<uint32_t>(frameSize) : 1));
  // One local in the frame that is not a plain number is enough to need clearing. Me does not
  // count, nor do locals stored outside the frame.
  for (const BiSymbol* local = words.locals; local; local = local->sibling) {
    if (local->kind == kSymbolVariable && local->storageClass == kStorageFrame &&
        !(local->flags & kFlagMe) && !PlainNumber(local->typeCode))
      clearing = true;
  }
  return clearing ? kRoadShortClearing : kRoadShort;
}

}  // namespace

EntryRoad ProcedureEntryRoad(const BiSymbol* procedure, CodeBlock* code) {
  if (code->entryRoad == kRoadUndecided) {
    const EntryRoad road = ChooseRoad(procedure, code);
    const ProcedureWords& words = procedure->kindWords.procedure;
    // The comparison relies on the enum's order, with both short roads numbered above the general
    // one.
    const bool marked = road >= kRoadShort && MovedNumberResult(procedure->typeCode, words.resultOffset, words.frameSize);
    // The mark is a bit clear of the road values: road 2 with the mark is cached as 0x22, and the
    // return below gives 2 again.
    code->entryRoad = static_cast<uint8_t>(road | (marked ? kRoadNumberResult : 0));
  }
  return static_cast<EntryRoad>(code->entryRoad & ~kRoadNumberResult);
}
